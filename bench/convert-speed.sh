#!/usr/bin/env bash
# Conversion speed and memory: a generated 50 MB text file converted to
# PostScript by pagewerk (menu choice 1, driven by scripted standard input)
# and by GNU enscript; then pagewerk's peak memory on a 1 GB input.
# pagewerk also runs with PAGEWERK_TEXT_ENCODING=utf-8 on the same (ASCII)
# file, and on a copy with an accented letter in most lines, to show what
# decoding costs.
#
#   bench/convert-speed.sh [build-dir]     (default: build)
#
# BENCH_DIR picks the scratch directory (default: a new one under /tmp);
# BENCH_RUNS the runs per converter (default 11), taken in turns so that a
# change in the machine's load meets both; the fastest and the median of each
# are shown, the ratio of the fastest counting.
# Goals: at least 10 times enscript's throughput, at most 16 MB peak memory;
# with utf-8 set, at most 1.5 times the unset time on the ASCII file.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
binary=$build/pagewerk
runs=${BENCH_RUNS:-11}
[ -x "$binary" ] || { echo "no $binary: run 'make build' first" >&2; exit 1; }

install_package() {
  if [ "$(id -u)" -eq 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y "$1" >/dev/null
  else
    echo "missing $1: sudo apt-get install -y $1" >&2; exit 1
  fi
}
command -v enscript >/dev/null || install_package enscript
[ -x /usr/bin/time ] || install_package time

work=${BENCH_DIR:-$(mktemp -d /tmp/pagewerk-bench-XXXXXX)}
mkdir -p "$work"
[ -n "${BENCH_DIR:-}" ] || trap 'rm -rf "$work"' EXIT
cd "$work"

echo "generating the inputs in $work"
python3 "$root/bench/convert-input.py" 50 > BIG.TXT
# The same text with "the" as "thé" (UTF-8): nearly every line then needs decoding.
sed 's/the/th\xc3\xa9/g' BIG.TXT > ACCENTS.TXT
# Menu choice 1, the input file, the output file, preset 1, then choice 5.
printf '1\rBIG.TXT\rOUT.PS\r1\r5\r' > keys.txt
megabytes=$(awk -v b="$(stat -c %s BIG.TXT)" 'BEGIN { printf "%.1f", b / 1048576 }')

now() { date +%s.%N; }
seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }
fastest() { sort -n | head -1; }
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Each run starts without an output file, so that no run pays for removing
# the last one's blocks, and with the disk written back, so that no run pays
# for the one before.
# pagewerk_run [ENCODING [KEYS]]: the conversion, with PAGEWERK_TEXT_ENCODING
# set when ENCODING is given.
pagewerk_run() {
  rm -f OUT.PS
  sync
  local start end
  start=$(now)
  env ${1:+PAGEWERK_TEXT_ENCODING=$1} /usr/bin/time -f "%M" -o rss.txt "$binary" < "${2:-keys.txt}" > /dev/null
  end=$(now)
  [ -s OUT.PS ] || { echo "pagewerk wrote no OUT.PS" >&2; exit 1; }
  echo "$(seconds "$start" "$end") $(cat rss.txt)"
}
enscript_run() {
  rm -f ENSCRIPT.PS
  sync
  local start end
  start=$(now)
  enscript --quiet --no-header --font=Courier12 --output=ENSCRIPT.PS BIG.TXT
  end=$(now)
  seconds "$start" "$end"
}

printf '1\rACCENTS.TXT\rOUT.PS\r1\r5\r' > accent-keys.txt
pagewerk_times=()
utf8_times=()
accent_times=()
enscript_times=()
peak_kb=0
for _ in $(seq "$runs"); do
  read -r took kb < <(pagewerk_run)
  pagewerk_times+=("$took")
  [ "$kb" -gt "$peak_kb" ] && peak_kb=$kb
  read -r took kb < <(pagewerk_run utf-8)
  utf8_times+=("$took")
  read -r took kb < <(pagewerk_run utf-8 accent-keys.txt)
  accent_times+=("$took")
  enscript_times+=("$(enscript_run)")
done
rm -f ACCENTS.TXT

pagewerk_best=$(printf '%s\n' "${pagewerk_times[@]}" | fastest)
enscript_best=$(printf '%s\n' "${enscript_times[@]}" | fastest)
output_mb=$(awk -v b="$(stat -c %s OUT.PS)" 'BEGIN { printf "%.1f", b / 1048576 }')
echo
echo "input: $megabytes MB of text; pagewerk wrote $output_mb MB of PostScript (preset 1)"
pagewerk_median=$(printf '%s\n' "${pagewerk_times[@]}" | median)
enscript_median=$(printf '%s\n' "${enscript_times[@]}" | median)
rate() { awk -v m="$megabytes" -v s="$1" 'BEGIN { printf "%.0f", m / s }'; }
echo "fastest and median of $runs runs:"
printf '  pagewerk  %s s  (%s MB/s), median %s s   all: %s\n' "$pagewerk_best" "$(rate "$pagewerk_best")" \
  "$pagewerk_median" "${pagewerk_times[*]}"
printf '  enscript  %s s  (%s MB/s), median %s s   all: %s\n' "$enscript_best" "$(rate "$enscript_best")" \
  "$enscript_median" "${enscript_times[*]}"
printf '  ratio     %s times enscript'"'"'s throughput (goal: 10); of the medians %s\n' \
  "$(awk -v p="$pagewerk_best" -v e="$enscript_best" 'BEGIN { printf "%.1f", e / p }')" \
  "$(awk -v p="$pagewerk_median" -v e="$enscript_median" 'BEGIN { printf "%.1f", e / p }')"
printf '  pagewerk peak resident memory: %s MB (goal: 16)\n' "$(awk -v k="$peak_kb" 'BEGIN { printf "%.1f", k / 1024 }')"

utf8_best=$(printf '%s\n' "${utf8_times[@]}" | fastest)
utf8_median=$(printf '%s\n' "${utf8_times[@]}" | median)
accent_best=$(printf '%s\n' "${accent_times[@]}" | fastest)
accent_median=$(printf '%s\n' "${accent_times[@]}" | median)
echo
echo "with PAGEWERK_TEXT_ENCODING=utf-8 (fastest and median of $runs runs):"
printf '  ASCII file       %s s, median %s s: %s times the unset time (goal: at most 1.5); of the medians %s\n' \
  "$utf8_best" "$utf8_median" "$(awk -v u="$utf8_best" -v p="$pagewerk_best" 'BEGIN { printf "%.2f", u / p }')" \
  "$(awk -v u="$utf8_median" -v p="$pagewerk_median" 'BEGIN { printf "%.2f", u / p }')"
printf '  accented copy    %s s, median %s s: %s times the unset time on the ASCII file\n' \
  "$accent_best" "$accent_median" "$(awk -v u="$accent_best" -v p="$pagewerk_best" 'BEGIN { printf "%.2f", u / p }')"

echo
echo "1 GB input (the 50 MB file twenty times over):"
rm -f ENSCRIPT.PS
for _ in $(seq 20); do cat BIG.TXT; done > HUGE.TXT
rm -f BIG.TXT
printf '1\rHUGE.TXT\rOUT.PS\r1\r5\r' > keys.txt
rm -f OUT.PS
sync
start=$(now)
/usr/bin/time -v -o huge-time.txt "$binary" < keys.txt > /dev/null
end=$(now)
huge_kb=$(awk -F': ' '/Maximum resident set size/ { print $2 }' huge-time.txt)
printf '  pagewerk  %s s for %s MB; peak resident memory: %s MB (goal: 16)\n' "$(seconds "$start" "$end")" \
  "$(awk -v b="$(stat -c %s HUGE.TXT)" 'BEGIN { printf "%.0f", b / 1048576 }')" \
  "$(awk -v k="$huge_kb" 'BEGIN { printf "%.1f", k / 1024 }')"
rm -f HUGE.TXT OUT.PS
