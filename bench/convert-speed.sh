#!/usr/bin/env bash
# Conversion speed and memory, measured against a floor: a program built here
# that only reads each input and writes as many bytes as pagewerk wrote for
# it, 256 KiB per system call as pagewerk does. Every input shape is
# converted by pagewerk (menu choice 1, preset 1, driven by scripted standard
# input) and copied by the floor, and the two ordinary shapes also by GNU
# enscript; then pagewerk's peak memory on a 1 GB input. pagewerk also runs
# with PAGEWERK_TEXT_ENCODING=utf-8 on the mixed (ASCII) file, and on a copy
# with an accented letter in most lines, to show what decoding costs.
#
#   bench/convert-speed.sh [build-dir]     (default: build)
#
# BENCH_DIR picks the scratch directory (default: a new one under /tmp);
# BENCH_RUNS the runs of each program on each input (default 7, at least 7),
# taken in rounds whose order rotates, so that a change in the machine's load
# meets all of them; BENCH_MB the size of each input (default 50);
# BENCH_BASELINE a pagewerk binary whose output every input must match byte
# for byte (checked with cmp). Medians count; every run's time is left in
# times.txt in the scratch directory.
# Goals: ordinary text (the mixed and the short-line shape) at most 2 times
# the floor and at least 10 times enscript's throughput; text of escapes
# only, or of tabs only, at most 3 times the floor; empty lines at most 8 ns
# a line above the floor; no cliff from 0 to 200 escapes per line; at most
# 16 MB peak memory on 1 GB; with utf-8 set, at most 1.5 times the unset
# time on the mixed file.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
binary=$build/pagewerk
runs=${BENCH_RUNS:-7}
megabytes=${BENCH_MB:-50}
baseline=${BENCH_BASELINE:-}
[ -x "$binary" ] || { echo "no $binary: run 'make build' first" >&2; exit 1; }
[ "$runs" -ge 7 ] || { echo "BENCH_RUNS must be at least 7" >&2; exit 1; }

install_package() {
  if [ "$(id -u)" -eq 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y "$1" >/dev/null 2>&1 || return 1
  else
    return 1
  fi
}
have_enscript=yes
if ! command -v enscript >/dev/null && ! install_package enscript; then
  have_enscript=no
  echo "enscript is missing and could not be installed (sudo apt-get install -y enscript): its runs are skipped"
fi
[ -x /usr/bin/time ] || install_package time || { echo "missing /usr/bin/time: apt-get install -y time" >&2; exit 1; }

work=${BENCH_DIR:-$(mktemp -d /tmp/pagewerk-bench-XXXXXX)}
mkdir -p "$work"
[ -n "${BENCH_DIR:-}" ] || trap 'rm -rf "$work"' EXIT
cd "$work"

c++ -O2 -o copy-floor "$root/bench/copy_floor.cpp"

# name, generator shape, what the table calls it
shapes=(
  "MIXED.TXT mixed mixed: lines of 0 to 110 characters, some tabs, parentheses, backslashes"
  "SHORT.TXT short short: prose lines of 0 to 14 words"
  "ESCAPES.TXT escapes escapes: every byte a backslash or a parenthesis"
  "TABS.TXT tabs tabs: lines of tabs only"
  "EMPTY.TXT empty empty lines"
)
sweep=(0 8 16 32 48 64 65 80 100 125 150 175 200)
for count in "${sweep[@]}"; do
  shapes+=("$(printf 'ESC%03d.TXT' "$count") escapes:$count $count escapes in lines of 240 bytes")
done

echo "generating the inputs ($megabytes MB each) in $work"
# The mixed text with "the" as "thé" (UTF-8): nearly every line then needs
# decoding. Four at a time: the machine may be shared.
for shape in "${shapes[@]}"; do
  read -r file kind _ <<< "$shape"
  echo "$file $kind"
done | xargs -P 4 -L 1 sh -c 'python3 "$0" "$1" "$3" > "$2"' "$root/bench/convert-input.py" "$megabytes"
sed 's/the/th\xc3\xa9/g' MIXED.TXT > ACCENTS.TXT

TIMEFORMAT=%3R
median() { tr ' ' '\n' | grep . | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Each run starts without its output file, so that no run pays for removing
# the last one's blocks, and with the disk written back, so that no run pays
# for the one before; the output goes after the run for the same reason.
pagewerk_run() {
  printf '1\r%s\rOUT.PS\r1\r5\r' "$1" > keys.txt
  rm -f OUT.PS
  sync
  { time "$binary" < keys.txt > /dev/null; } 2>&1
  [ -s OUT.PS ] || { echo "pagewerk wrote no OUT.PS for $1" >&2; exit 1; }
  stat -c %s OUT.PS > "out-size-$1"
  rm -f OUT.PS
}
floor_run() {
  rm -f FLOOR.OUT
  sync
  { time ./copy-floor "$1" FLOOR.OUT "$(cat "out-size-$1")"; } 2>&1
  rm -f FLOOR.OUT
}
utf8_run() {
  printf '1\r%s\rOUT.PS\r1\r5\r' "$1" > keys.txt
  rm -f OUT.PS
  sync
  { time env PAGEWERK_TEXT_ENCODING=utf-8 "$binary" < keys.txt > /dev/null; } 2>&1
  [ -s OUT.PS ] || { echo "pagewerk wrote no OUT.PS for $1 in utf-8" >&2; exit 1; }
  rm -f OUT.PS
}
enscript_run() {
  rm -f ENSCRIPT.PS
  sync
  { time enscript --quiet --no-header --font=Courier12 --output=ENSCRIPT.PS "$1"; } 2>&1
  rm -f ENSCRIPT.PS
}

if [ -n "$baseline" ]; then
  echo "comparing the output with $baseline on every input"
  for shape in "${shapes[@]}"; do
    read -r file _ <<< "$shape"
    printf '1\r%s\rOUT.PS\r1\r5\r' "$file" > keys.txt
    rm -f OUT.PS BASE.PS
    "$binary" < keys.txt > /dev/null
    mv OUT.PS NEW.PS
    "$baseline" < keys.txt > /dev/null
    cmp NEW.PS OUT.PS || { echo "the output differs from the baseline's on $file" >&2; exit 1; }
    rm -f NEW.PS OUT.PS
  done
  echo "  the same bytes on all ${#shapes[@]} inputs"
fi

declare -A times
# The first round puts pagewerk first, so that the floor knows its output size.
for shape in "${shapes[@]}"; do
  read -r file _ <<< "$shape"
  times[pagewerk $file]="$(pagewerk_run "$file") "
done
for round in $(seq "$runs"); do
  for shape in "${shapes[@]}"; do
    read -r file kind _ <<< "$shape"
    programs=(pagewerk floor)
    [ "$have_enscript" = yes ] && { [ "$kind" = mixed ] || [ "$kind" = short ]; } && programs+=(enscript)
    [ "$kind" = mixed ] && programs+=(utf8)
    count=${#programs[@]}
    for i in $(seq 0 $((count - 1))); do
      program=${programs[$(((i + round) % count))]}
      # pagewerk's first run was the extra one above: it takes its seven in the rounds too.
      times[$program $file]+="$("${program}_run" "$file") "
    done
  done
  times[utf8 ACCENTS.TXT]+="$(utf8_run ACCENTS.TXT) "
done

# Every run's time, for a closer look: in the scratch directory.
for key in "${!times[@]}"; do echo "$key: ${times[$key]}"; done | sort > times.txt

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
holds() { awk -v v="$1" -v g="$2" 'BEGIN { print (v <= g) ? "holds" : "FAILS" }'; }
echo
echo "medians of $runs runs (seconds); ratios of the medians; pagewerk's first run of each input is left out"
printf '  %-12s %9s %9s %9s %8s %10s  %s\n' input pagewerk floor enscript "/floor" "enscript/" "shape"
declare -A median_of
for shape in "${shapes[@]}"; do
  read -r file kind label <<< "$shape"
  p=$(echo "${times[pagewerk $file]}" | cut -d' ' -f2- | median)
  f=$(echo "${times[floor $file]}" | median)
  e=-
  [ -n "${times[enscript $file]:-}" ] && e=$(echo "${times[enscript $file]}" | median)
  median_of[$file]="$p $f $e"
  speedup=-
  [ "$e" != - ] && speedup=$(ratio "$e" "$p")
  printf '  %-12s %9s %9s %9s %8s %10s  %s\n' "$file" "$p" "$f" "$e" "$(ratio "$p" "$f")" "$speedup" "$label"
done

echo
echo "goals:"
for file in MIXED.TXT SHORT.TXT; do
  read -r p f e <<< "${median_of[$file]}"
  printf '  %-11s %s times the floor (goal: at most 2): %s' "$file" "$(ratio "$p" "$f")" "$(holds "$(ratio "$p" "$f")" 2)"
  if [ "$e" != - ]; then
    speedup=$(ratio "$e" "$p")
    printf '; %s times enscript'"'"'s throughput (goal: at least 10): %s\n' "$speedup" \
      "$(awk -v s="$speedup" 'BEGIN { print (s >= 10) ? "holds" : "FAILS" }')"
  else
    echo "; enscript not measured"
  fi
done
for file in ESCAPES.TXT TABS.TXT; do
  read -r p f _ <<< "${median_of[$file]}"
  printf '  %-11s %s times the floor (goal: at most 3): %s\n' "$file" "$(ratio "$p" "$f")" "$(holds "$(ratio "$p" "$f")" 3)"
done
read -r p f _ <<< "${median_of[EMPTY.TXT]}"
lines=$(awk -v b="$(stat -c %s EMPTY.TXT)" 'BEGIN { print b / 2 }')
above=$(awk -v p="$p" -v f="$f" -v n="$lines" 'BEGIN { printf "%.1f", (p - f) * 1e9 / n }')
printf '  %-11s %s ns a line above the floor (goal: at most 8): %s\n' EMPTY.TXT "$above" "$(holds "$above" 8)"

read -r p _ <<< "${median_of[MIXED.TXT]}"
utf8=$(echo "${times[utf8 MIXED.TXT]}" | median)
accents=$(echo "${times[utf8 ACCENTS.TXT]}" | median)
printf '  %-11s with PAGEWERK_TEXT_ENCODING=utf-8 %s s, %s times the unset time (goal: at most 1.5): %s\n' \
  MIXED.TXT "$utf8" "$(ratio "$utf8" "$p")" "$(holds "$(ratio "$utf8" "$p")" 1.5)"
printf '  %-11s (the mixed text with "thé" for "the") with utf-8 %s s, %s times the unset time on MIXED.TXT\n' \
  ACCENTS.TXT "$accents" "$(ratio "$accents" "$p")"

# The cost per input byte over the escapes per line, pagewerk's and the
# floor's (which writes the growing output too): a cliff shows as a step
# between neighbouring counts far above the steps around it, such as the
# one from 64 to 65 escapes that a fill keeping 64 positions had.
echo "  cost per input byte from 0 to 200 escapes per line (goal: no cliff):"
echo "    escapes  pagewerk ns  floor ns  /floor  step"
previous=
for count in "${sweep[@]}"; do
  file=$(printf 'ESC%03d.TXT' "$count")
  read -r p f _ <<< "${median_of[$file]}"
  bytes=$(stat -c %s "$file")
  cost=$(awk -v s="$p" -v b="$bytes" 'BEGIN { printf "%.2f", s * 1e9 / b }')
  floor_cost=$(awk -v s="$f" -v b="$bytes" 'BEGIN { printf "%.2f", s * 1e9 / b }')
  step=-
  [ -n "$previous" ] && step=$(awk -v a="$cost" -v b="$previous" 'BEGIN { printf "%+.2f", a - b }')
  printf '    %7d  %11s  %8s  %6s  %s\n' "$count" "$cost" "$floor_cost" "$(ratio "$p" "$f")" "$step"
  previous=$cost
done

echo
echo "1 GB input (the mixed file, $((1000 / megabytes)) times over):"
for _ in $(seq $((1000 / megabytes))); do cat MIXED.TXT; done > HUGE.TXT
for shape in "${shapes[@]}"; do
  read -r file _ <<< "$shape"
  rm -f "$file"
done
rm -f ACCENTS.TXT
printf '1\rHUGE.TXT\rOUT.PS\r1\r5\r' > keys.txt
rm -f OUT.PS
sync
start=$(date +%s.%N)
/usr/bin/time -v -o huge-time.txt "$binary" < keys.txt > /dev/null
end=$(date +%s.%N)
huge_kb=$(awk -F': ' '/Maximum resident set size/ { print $2 }' huge-time.txt)
huge_mb=$(awk -v k="$huge_kb" 'BEGIN { printf "%.1f", k / 1024 }')
printf '  pagewerk  %.3f s for %s MB; peak resident memory: %s MB (goal: at most 16): %s\n' \
  "$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')" \
  "$(awk -v b="$(stat -c %s HUGE.TXT)" 'BEGIN { printf "%.0f", b / 1048576 }')" "$huge_mb" "$(holds "$huge_mb" 16)"
rm -f HUGE.TXT OUT.PS
