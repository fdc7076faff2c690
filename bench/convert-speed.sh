#!/usr/bin/env bash
# Conversion speed and memory, measured against a floor: a program built here
# that only reads each input and writes as many bytes as pagewerk wrote for
# it, 256 KiB per system call as pagewerk does. Every input shape is
# converted by pagewerk (menu choice 1, preset 1, driven by scripted standard
# input) and copied by the floor, and the mixed, short and marked shapes also
# by GNU enscript; then pagewerk's peak memory on one line as long as an
# input and on a 1 GB input. pagewerk also runs
# with PAGEWERK_TEXT_ENCODING=utf-8 on the mixed (ASCII) file, and on a copy
# with an accented letter in most lines, to show what decoding costs; and
# every input is converted by the command `pagewerk convert FILE > OUT` too,
# whose output is first checked to be choice 1's.
#
#   bench/convert-speed.sh [build-dir]     (default: build)
#
# The settings are the environment's, as for pagewerk itself (the README's
# figures are taken with LANG=C.UTF-8 and nothing else set: the defaults);
# they are printed at the start. bench/convert-instructions.sh counts the
# instructions of the same conversions, which the machine's load does not
# change.
#
# Every run's wall, user and system time is kept, and the table shows the
# medians of all three for each program. The floor does nothing but its
# system calls, so its system time is what the machine's kernel costs at
# that moment: the script compares the floor's system time from round to
# round and says when it was not stable (another load on the machine, a
# disk writing back), since the ratios of such a run are not to be trusted.
# The load average and the processors are printed at the start and the end.
#
# BENCH_CPUS pins every run to those processors (taskset -c, for example
# BENCH_CPUS=3 or 2,3); BENCH_DIR picks the scratch directory (default: a new one under /tmp);
# BENCH_RUNS the runs of each program on each input (default 7, at least 7),
# taken in rounds whose order rotates, so that a change in the machine's load
# meets all of them; BENCH_MB the size of each input (default 50);
# BENCH_BASELINE a pagewerk binary whose output every input must match byte
# for byte (checked with cmp). Medians count; every run's time is left in
# times.txt in the scratch directory.
# Goals: ordinary text (the mixed and the short-line shape) at most 2 times
# the floor and at least 10 times enscript's throughput; short lines with a
# parenthesis, backslash or tab in most of them at least 10 times enscript's
# throughput; one 50 MB line within 16 MB of peak memory; text of escapes
# only, or of tabs only, at most 3 times the floor; empty lines at most 8 ns
# a line above the floor; no cliff from 0 to 200 escapes per line; at most
# 16 MB peak memory on 1 GB; with utf-8 set, at most 1.5 times the unset
# time on the mixed file; the command at most 1.05 times choice 1's time
# over all the inputs (the sums of the medians).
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
pin=()
if [ -n "${BENCH_CPUS:-}" ]; then
  command -v taskset >/dev/null || { echo "BENCH_CPUS needs taskset (util-linux)" >&2; exit 1; }
  pin=(taskset -c "$BENCH_CPUS")
fi
machine_state() {
  echo "  $(date -u '+%Y-%m-%d %H:%M:%S UTC'), $(nproc) processors, load average $(cut -d' ' -f1-3 /proc/loadavg)${BENCH_CPUS:+, runs pinned to processors $BENCH_CPUS}"
}
echo "machine at the start:"
machine_state
# The settings that decide the work, as pagewerk reads them from the
# environment: the locale's encoding (a UTF-8 locale has the whole file looked
# at for bytes past 127 first) and whether long lines are wrapped.
echo "settings: LC_ALL=${LC_ALL-(unset)} LC_CTYPE=${LC_CTYPE-(unset)} LANG=${LANG-(unset)}" \
  "PAGEWERK_LONG_LINES=${PAGEWERK_LONG_LINES-(unset)} PAGEWERK_TEXT_ENCODING=${PAGEWERK_TEXT_ENCODING-(unset)}"

work=${BENCH_DIR:-$(mktemp -d /tmp/pagewerk-bench-XXXXXX)}
mkdir -p "$work"
[ -n "${BENCH_DIR:-}" ] || trap 'rm -rf "$work"' EXIT
cd "$work"

c++ -O2 -o copy-floor "$root/bench/copy_floor.cpp"

# name, generator shape, what the table calls it
shapes=(
  "MIXED.TXT mixed mixed: lines of 0 to 110 characters, some tabs, parentheses, backslashes"
  "SHORT.TXT short short: prose lines of 0 to 14 words"
  "MARKED.TXT marked marked: lines of 0 to 14 of ten words, three with a parenthesis, backslash or tab"
  "ESCAPES.TXT escapes escapes: every byte a backslash or a parenthesis"
  "TABS.TXT tabs tabs: lines of tabs only"
  "EMPTY.TXT empty empty lines"
  "ONELINE.TXT oneline one line: the mixed text without line ends"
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

# Each run gives "wall user system" in seconds.
TIMEFORMAT='%3R %3U %3S'
median() { tr ' ' '\n' | grep . | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Each run starts without its output file, so that no run pays for removing
# the last one's blocks, and with the disk written back, so that no run pays
# for the one before; the output goes after the run for the same reason.
pagewerk_run() {
  printf '1\r%s\rOUT.PS\r1\r5\r' "$1" > keys.txt
  rm -f OUT.PS
  sync
  { time "${pin[@]}" "$binary" < keys.txt > /dev/null; } 2>&1
  [ -s OUT.PS ] || { echo "pagewerk wrote no OUT.PS for $1" >&2; exit 1; }
  stat -c %s OUT.PS > "out-size-$1"
  rm -f OUT.PS
}
# The same conversion as a command from the shell, to its standard output.
command_run() {
  rm -f OUT.PS
  sync
  { time "${pin[@]}" "$binary" convert "$1" > OUT.PS; } 2>&1
  [ -s OUT.PS ] || { echo "pagewerk convert wrote nothing for $1" >&2; exit 1; }
  rm -f OUT.PS
}
floor_run() {
  rm -f FLOOR.OUT
  sync
  { time "${pin[@]}" ./copy-floor "$1" FLOOR.OUT "$(cat "out-size-$1")"; } 2>&1
  rm -f FLOOR.OUT
}
utf8_run() {
  printf '1\r%s\rOUT.PS\r1\r5\r' "$1" > keys.txt
  rm -f OUT.PS
  sync
  { time env PAGEWERK_TEXT_ENCODING=utf-8 "${pin[@]}" "$binary" < keys.txt > /dev/null; } 2>&1
  [ -s OUT.PS ] || { echo "pagewerk wrote no OUT.PS for $1 in utf-8" >&2; exit 1; }
  rm -f OUT.PS
}
enscript_run() {
  rm -f ENSCRIPT.PS
  sync
  { time "${pin[@]}" enscript --quiet --no-header --font=Courier12 --output=ENSCRIPT.PS "$1"; } 2>&1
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
# A run's "wall user system" as one word, wall/user/system.
record() { tr ' ' '/'; }
# The median of field N (1 wall, 2 user, 3 system) of the words given.
median_field() { tr ' ' '\n' | grep . | cut -d/ -f"$1" | median; }
# A first round that warms the caches and the disk for every program: it
# puts pagewerk first, so that the floor knows its output size, and only
# pagewerk's run is kept (and left out of its median).
for shape in "${shapes[@]}"; do
  read -r file kind _ <<< "$shape"
  times[pagewerk $file]="$(pagewerk_run "$file" | record) "
  # The command's output is choice 1's, byte for byte.
  printf '1\r%s\rOUT.PS\r1\r5\r' "$file" > keys.txt
  "$binary" < keys.txt > /dev/null
  "$binary" convert "$file" | cmp - OUT.PS || { echo "pagewerk convert differs from choice 1 on $file" >&2; exit 1; }
  rm -f OUT.PS
  floor_run "$file" > /dev/null
  [ "$have_enscript" = yes ] && { [ "$kind" = mixed ] || [ "$kind" = short ] || [ "$kind" = marked ]; } &&
    enscript_run "$file" > /dev/null
done
floor_system_by_round=()
for round in $(seq "$runs"); do
  round_floor_system=0
  for shape in "${shapes[@]}"; do
    read -r file kind _ <<< "$shape"
    programs=(pagewerk floor command)
    [ "$have_enscript" = yes ] && { [ "$kind" = mixed ] || [ "$kind" = short ] || [ "$kind" = marked ]; } && programs+=(enscript)
    [ "$kind" = mixed ] && programs+=(utf8)
    count=${#programs[@]}
    # The order of the programs rotates from round to round, so that a
    # change in the machine's load meets each of them alike.
    for i in $(seq 0 $((count - 1))); do
      program=${programs[$(((i + round) % count))]}
      # pagewerk's first run was the extra one above: it takes its seven in the rounds too.
      run=$("${program}_run" "$file" | record)
      times[$program $file]+="$run "
      [ "$program" = floor ] && round_floor_system=$(awk -v a="$round_floor_system" -v r="$run" \
        'BEGIN { split(r, t, "/"); print a + t[3] }')
    done
  done
  times[utf8 ACCENTS.TXT]+="$(utf8_run ACCENTS.TXT | record) "
  floor_system_by_round+=("$round_floor_system")
done

# Every run's wall/user/system times, for a closer look: in the scratch directory.
for key in "${!times[@]}"; do echo "$key: ${times[$key]}"; done | sort > times.txt

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
holds() { awk -v v="$1" -v g="$2" 'BEGIN { print (v <= g) ? "holds" : "FAILS" }'; }
echo
echo "machine at the end:"
machine_state
# The floor's system time summed over all inputs, round by round: it is the
# kernel's cost for the same work each time, so a spread of more than a
# fifth says the machine's load changed under the runs.
floor_spread=$(printf '%s\n' "${floor_system_by_round[@]}" | sort -n |
  awk '{ v[NR] = $1 } END { printf "%.3f %.3f %.0f", v[1], v[NR], (v[NR] - v[1]) * 100 / v[1] }')
read -r floor_low floor_high floor_percent <<< "$floor_spread"
echo "the floor's system time over all inputs, round by round: ${floor_system_by_round[*]} s"
if [ "$floor_percent" -le 20 ]; then
  echo "  stable: from $floor_low to $floor_high s, a spread of $floor_percent % (at most 20)"
else
  echo "  NOT STABLE: from $floor_low to $floor_high s, a spread of $floor_percent % (more than 20):"
  echo "  the machine's load changed during the runs; the ratios below are doubtful, run again on a quieter machine"
fi
echo
echo "medians of $runs runs (seconds: wall, and user + system); ratios of the wall medians;"
echo "pagewerk's first run of each input is left out"
printf '  %-12s %17s %17s %17s %7s %9s  %s\n' input "pagewerk" "floor" "enscript" "/floor" "enscript/" "shape"
declare -A median_of
times_of() {
  # wall (user+system) of a program's runs, or - when it did not run
  local runs_of=$1
  if [ -z "$runs_of" ]; then echo "-"; return; fi
  printf '%s (%s+%s)' "$(echo "$runs_of" | median_field 1)" "$(echo "$runs_of" | median_field 2)" \
    "$(echo "$runs_of" | median_field 3)"
}
for shape in "${shapes[@]}"; do
  read -r file kind label <<< "$shape"
  pagewerk_runs=$(echo "${times[pagewerk $file]}" | cut -d' ' -f2-)
  p=$(echo "$pagewerk_runs" | median_field 1)
  f=$(echo "${times[floor $file]}" | median_field 1)
  e=-
  [ -n "${times[enscript $file]:-}" ] && e=$(echo "${times[enscript $file]}" | median_field 1)
  median_of[$file]="$p $f $e"
  speedup=-
  [ "$e" != - ] && speedup=$(ratio "$e" "$p")
  printf '  %-12s %17s %17s %17s %7s %9s  %s\n' "$file" "$(times_of "$pagewerk_runs")" \
    "$(times_of "${times[floor $file]}")" "$(times_of "${times[enscript $file]:-}")" "$(ratio "$p" "$f")" "$speedup" "$label"
done

echo
echo "goals:"
for file in MIXED.TXT SHORT.TXT MARKED.TXT; do
  read -r p f e <<< "${median_of[$file]}"
  if [ "$file" = MARKED.TXT ]; then
    printf '  %-11s %s times the floor (no goal of its own)' "$file" "$(ratio "$p" "$f")"
  else
    printf '  %-11s %s times the floor (goal: at most 2): %s' "$file" "$(ratio "$p" "$f")" "$(holds "$(ratio "$p" "$f")" 2)"
  fi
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

# pagewerk convert FILE > OUT against choice 1 on every input: the ratio of
# each input's medians, and of their sums, the time of the whole set, which
# is the goal (one input's ratio moves by several per cent with the load).
command_total=0
choice_total=0
command_ratios=
for shape in "${shapes[@]}"; do
  read -r file _ <<< "$shape"
  read -r p _ <<< "${median_of[$file]}"
  c=$(echo "${times[command $file]}" | median_field 1)
  command_ratios+=" ${file%.TXT} $(ratio "$c" "$p")"
  command_total=$(awk -v a="$command_total" -v b="$c" 'BEGIN { print a + b }')
  choice_total=$(awk -v a="$choice_total" -v b="$p" 'BEGIN { print a + b }')
done
printf '  %-11s pagewerk convert FILE > OUT over choice 1, each input:%s\n' "all" "$command_ratios"
command_ratio=$(ratio "$command_total" "$choice_total")
printf '  %-11s pagewerk convert FILE > OUT %s s, choice 1 %s s: %s times (goal: at most 1.05): %s\n' "all" \
  "$command_total" "$choice_total" "$command_ratio" "$(holds "$command_ratio" 1.05)"

read -r p _ <<< "${median_of[MIXED.TXT]}"
utf8=$(echo "${times[utf8 MIXED.TXT]}" | median_field 1)
accents=$(echo "${times[utf8 ACCENTS.TXT]}" | median_field 1)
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
echo "peak memory on one line of $megabytes MB (ONELINE.TXT):"
printf '1\rONELINE.TXT\rOUT.PS\r1\r5\r' > keys.txt
rm -f OUT.PS
sync
/usr/bin/time -v -o oneline-time.txt "${pin[@]}" "$binary" < keys.txt > /dev/null
oneline_mb=$(awk -F': ' '/Maximum resident set size/ { printf "%.1f", $2 / 1024 }' oneline-time.txt)
printf '  pagewerk  peak resident memory: %s MB (goal: at most 16): %s\n' "$oneline_mb" "$(holds "$oneline_mb" 16)"
rm -f OUT.PS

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
/usr/bin/time -v -o huge-time.txt "${pin[@]}" "$binary" < keys.txt > /dev/null
end=$(date +%s.%N)
huge_kb=$(awk -F': ' '/Maximum resident set size/ { print $2 }' huge-time.txt)
huge_mb=$(awk -v k="$huge_kb" 'BEGIN { printf "%.1f", k / 1024 }')
printf '  pagewerk  %.3f s for %s MB; peak resident memory: %s MB (goal: at most 16): %s\n' \
  "$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')" \
  "$(awk -v b="$(stat -c %s HUGE.TXT)" 'BEGIN { printf "%.0f", b / 1048576 }')" "$huge_mb" "$(holds "$huge_mb" 16)"
rm -f HUGE.TXT OUT.PS
