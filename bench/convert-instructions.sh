#!/usr/bin/env bash
# The conversion's cost in instructions, which a shared machine does not
# change from run to run as it does the times of bench/convert-speed.sh:
# callgrind counts every instruction pagewerk runs in user space (its start
# included) while it converts each input shape (menu choice 1, preset 1,
# driven by scripted standard input), and the same for the floor (the copy
# that only reads the input and writes as many bytes); the table gives both
# per input byte, and pagewerk's over the floor's.
#
#   bench/convert-instructions.sh [build-dir] [shape...]   (default: build, and every shape below)
#
# The settings are those of the environment, as for pagewerk itself (the
# locale's encoding, PAGEWERK_LONG_LINES, PAGEWERK_TEXT_ENCODING): they are
# printed first. BENCH_MB is the size of each input (default 5: callgrind runs
# fifty times slower than the program; the start of the program, about two
# million instructions, is then 0.4 a byte of it); BENCH_DIR the scratch
# directory (default: a new one under /tmp); BENCH_BASELINE a second pagewerk
# binary, counted on the same inputs beside the first.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
shift || true
binary=$build/pagewerk
megabytes=${BENCH_MB:-5}
baseline=${BENCH_BASELINE:-}
[ -x "$binary" ] || { echo "no $binary: run 'make build' first" >&2; exit 1; }
if ! command -v valgrind >/dev/null; then
  if [ "$(id -u)" -eq 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y valgrind >/dev/null 2>&1 ||
      { echo "valgrind is missing and could not be installed (apt-get install -y valgrind)" >&2; exit 1; }
  else
    echo "valgrind is missing: sudo apt-get install -y valgrind" >&2
    exit 1
  fi
fi

shapes=("$@")
[ ${#shapes[@]} -gt 0 ] || shapes=(mixed short marked escapes tabs empty oneline escapes:64 escapes:65)

work=${BENCH_DIR:-$(mktemp -d /tmp/pagewerk-instructions-XXXXXX)}
mkdir -p "$work"
[ -n "${BENCH_DIR:-}" ] || trap 'rm -rf "$work"' EXIT
cd "$work"
c++ -O2 -o copy-floor "$root/bench/copy_floor.cpp"

echo "$(date -u '+%Y-%m-%d %H:%M:%S UTC'), $binary${baseline:+ and $baseline}"
echo "settings: LC_ALL=${LC_ALL-(unset)} LC_CTYPE=${LC_CTYPE-(unset)} LANG=${LANG-(unset)}" \
  "PAGEWERK_LONG_LINES=${PAGEWERK_LONG_LINES-(unset)} PAGEWERK_TEXT_ENCODING=${PAGEWERK_TEXT_ENCODING-(unset)}"
echo "inputs of $megabytes MB from bench/convert-input.py; instructions per input byte:"

# The instructions of one run: callgrind's total for the program.
counted() {
  rm -f callgrind.out
  valgrind --tool=callgrind --callgrind-out-file=callgrind.out "$@" > /dev/null 2> valgrind.err ||
    { cat valgrind.err >&2; exit 1; }
  awk '/^summary:/ { print $2; exit }' callgrind.out
}
per_byte() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

if [ -n "$baseline" ]; then
  printf '  %-12s %10s %10s %8s %8s\n' shape pagewerk baseline floor /floor
else
  printf '  %-12s %10s %8s %8s\n' shape pagewerk floor /floor
fi
for shape in "${shapes[@]}"; do
  # 8.3 names, as the menu takes them (and as convert-speed.sh gives them).
  case $shape in
    escapes:*) file=$(printf 'ESC%03d.TXT' "${shape#escapes:}") ;;
    *) file=$(printf '%s' "$shape" | tr 'a-z' 'A-Z' | cut -c1-8).TXT ;;
  esac
  python3 "$root/bench/convert-input.py" "$megabytes" "$shape" > "$file"
  bytes=$(stat -c %s "$file")
  printf '1\r%s\rOUT.PS\r1\r5\r' "$file" > keys.txt
  rm -f OUT.PS
  ours=$(counted "$binary" < keys.txt)
  [ -s OUT.PS ] || { echo "pagewerk wrote no OUT.PS for $file" >&2; exit 1; }
  written=$(stat -c %s OUT.PS)
  theirs=
  if [ -n "$baseline" ]; then
    mv OUT.PS NEW.PS
    theirs=$(counted "$baseline" < keys.txt)
    cmp -s NEW.PS OUT.PS || echo "  (the output differs from the baseline's on $file)"
    rm -f NEW.PS
  fi
  rm -f OUT.PS
  floor=$(counted ./copy-floor "$file" FLOOR.OUT "$written")
  rm -f FLOOR.OUT "$file"
  if [ -n "$baseline" ]; then
    printf '  %-12s %10s %10s %8s %8s\n' "$shape" "$(per_byte "$ours" "$bytes")" "$(per_byte "$theirs" "$bytes")" \
      "$(per_byte "$floor" "$bytes")" "$(per_byte "$ours" "$floor")"
  else
    printf '  %-12s %10s %8s %8s\n' "$shape" "$(per_byte "$ours" "$bytes")" "$(per_byte "$floor" "$bytes")" \
      "$(per_byte "$ours" "$floor")"
  fi
done
