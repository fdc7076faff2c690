#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for the given seconds. Each target
# first replays its kept corpus (tests/fuzz/corpus/<target>/, findings
# included), then explores; new inputs go to a scratch corpus in the build
# folder so the repository's corpus only grows by hand.
set -euo pipefail
build=$1
seconds=$2
shopt -s nullglob
targets=("$build"/fuzz/*_fuzz)
if [ ${#targets[@]} -eq 0 ]; then
  echo "no fuzz targets built"; exit 0
fi
failed=0
for target in "${targets[@]}"; do
  name=$(basename "$target")
  kept=tests/fuzz/corpus/$name
  scratch=$build/fuzz-corpus/$name
  mkdir -p "$kept" "$scratch"
  echo "== $name: $seconds s"
  if ! "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
         -artifact_prefix="$build/fuzz-findings-$name-" -print_final_stats=1 \
         "$scratch" "$kept" >"$build/$name.log" 2>&1; then
    echo "$name FAILED; its log: $build/$name.log"; tail -40 "$build/$name.log"; failed=1
  else
    grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb' "$build/$name.log" | sed 's/^/   /'
  fi
done
exit $failed
