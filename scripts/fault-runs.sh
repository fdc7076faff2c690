#!/bin/bash
# The fault runs too long for `make test`: a 2 GB text file and one 10 MB line
# converted (peak memory measured by /usr/bin/time -v against a small run, so
# a memory that grows with the input shows), and a printer killed in the
# middle of a text job, waited out to the 60 s "Device timeout"; a printer
# line that stays attached but takes nothing (a pseudo-terminal nobody reads),
# whose close after the "Device timeout" must not wait again; and a CPU-time
# limit reached in the middle of a 1 GB conversion.
#
#   scripts/fault-runs.sh [BUILD_DIR] [WORK_DIR]
#
# BUILD_DIR holds pagewerk and virtual-printer (default build); WORK_DIR
# takes the inputs and outputs, about 5 GB (default: a fresh one in /tmp,
# removed at the end). Prints one line per run and exits non-zero when a
# run did not do what it should.
set -u

build=$(cd "${1:-build}" && pwd)
pagewerk="$build/pagewerk"
printer="$build/virtual-printer"
if [[ -n "${2:-}" ]]; then
  work=$2
  mkdir -p "$work"
else
  work=$(mktemp -d /tmp/pagewerk-fault-runs.XXXXXX)
  trap 'rm -rf "$work"' EXIT
fi
for tool in "$pagewerk" "$printer" /usr/bin/time python3; do
  if [[ ! -x "$tool" ]] && ! command -v "$tool" >/dev/null; then
    echo "fault-runs: $tool is missing" >&2
    exit 2
  fi
done

failed=0
fail() {
  echo "  FAILED: $*"
  failed=1
}

# Lines of 100 bytes ended by 13 10, up to the given size.
make_text() {
  python3 - "$1" "$2" <<'EOF'
import sys
path, size = sys.argv[1], int(sys.argv[2])
block = b''.join(b'line %08d %s\r\n' % (i, b'x' * 84) for i in range(10000))
with open(path, 'wb') as out:
    written = 0
    while written < size:
        out.write(block)
        written += len(block)
EOF
}

# convert DIR NAME: converts DIR/NAME to DIR/OUT.PS with preset 1 under
# /usr/bin/time; sets peak_kb and seconds.
convert() {
  local dir=$1 name=$2
  (cd "$dir" && printf '1\r%s\rOUT.PS\r1\r5\r' "$name" |
    PAGEWERK_COM1="$dir/no-printer" /usr/bin/time -v "$pagewerk" > transcript 2> time.txt)
  peak_kb=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$dir/time.txt")
  seconds=$(awk -F': ' '/Elapsed \(wall clock\)/ {print $2}' "$dir/time.txt")
}

echo "== memory: a 20 MB and a 2 GB text file converted"
mkdir -p "$work/small" "$work/large"
make_text "$work/small/text.txt" $((20 * 1024 * 1024))
convert "$work/small" TEXT.TXT
small_kb=$peak_kb
echo "  20 MB input: peak RSS ${small_kb} KB, ${seconds}"
make_text "$work/large/text.txt" $((2 * 1024 * 1024 * 1024))
convert "$work/large" TEXT.TXT
large_kb=$peak_kb
in_bytes=$(stat -c %s "$work/large/text.txt")
out_bytes=$(stat -c %s "$work/large/OUT.PS")
lines=$((in_bytes / 100))
echo "  2 GB input ($in_bytes bytes, $lines lines): peak RSS ${large_kb} KB, ${seconds}, output $out_bytes bytes"
(( large_kb < small_kb + 4096 )) || fail "memory grew with the input: $small_kb KB -> $large_kb KB"
# The prologue (109 bytes); each input line one text line of 112 bytes; 60 a
# page, each page a column start (20) and a showpage (11), or the stream end
# (13) for a last page not full.
pages=$(( (lines + 59) / 60 ))
expected=$(( 109 + lines * 112 + pages * 20 + (lines / 60) * 11 + (lines % 60 > 0 ? 13 : 0) ))
(( out_bytes == expected )) || fail "output of $out_bytes bytes, $expected expected"
tail -c 13 "$work/large/OUT.PS" | od -An -c | tr -s ' ' | grep -q 's h o w p a g e' || fail "the output does not end with a showpage"
rm -f "$work/large/text.txt" "$work/large/OUT.PS"

echo "== one line of 10 MB"
mkdir -p "$work/line"
python3 - "$work/line/line.txt" <<'EOF'
import sys
# Parentheses around 2621440 times a, b, backslash, c: 10485762 bytes.
open(sys.argv[1], 'wb').write(b'(' + b'ab\\c' * (10 * 1024 * 1024 // 4) + b')\r\n')
EOF
convert "$work/line" LINE.TXT
out_bytes=$(stat -c %s "$work/line/OUT.PS")
echo "  10 MB line: peak RSS ${peak_kb} KB, ${seconds}, output $out_bytes bytes"
# The line's 2 parentheses and 2621440 backslashes are escaped: 2621442 bytes more.
text_line=$(sed -n 4p "$work/line/OUT.PS" | wc -c)
(( text_line == 10485762 + 2621442 + 14 )) || fail "the text line has $text_line bytes"
(( peak_kb < small_kb + 64 * 1024 )) || fail "a 10 MB line took $peak_kb KB"
if command -v gs >/dev/null; then
  gs_out=$(gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=bbox "$work/line/OUT.PS" 2>&1 | head -c 300)
  echo "  Ghostscript on it: $(echo "$gs_out" | head -2 | tr '\n' ' ')"
fi
rm -rf "$work/line"

echo "== the printer killed in the middle of a text job, at 9600 bit/s"
job="$work/killed"
mkdir -p "$job"
python3 -c "
import sys
open(sys.argv[1], 'wb').write(b''.join(b'line %d\r\n' % i for i in range(1, 301)))" "$job/job.txt"
cp "$job/job.txt" "$job/job.orig"
"$printer" --link "$job/com1" --capture "$job/capture" --speed 9600 > "$job/printer.log" 2>&1 &
printer_pid=$!
for _ in $(seq 100); do [[ -e "$job/com1" ]] && break; sleep 0.05; done
mkfifo "$job/keys"
# The keyboard stays open until the end, so only the fault can end the run.
(printf '2\rJOB.TXT\r1\r'; sleep 200) > "$job/keys" &
feeder_pid=$!
(cd "$job" && PAGEWERK_COM1="$job/com1" timeout 180 "$pagewerk" < keys > transcript 2>&1; echo $? > status) &
runner_pid=$!
for _ in $(seq 400); do grep -q "line 20" "$job/transcript" 2>/dev/null && break; sleep 0.05; done
kill -KILL "$printer_pid"
killed=$(date +%s.%N)
wait "$runner_pid"
ended=$(date +%s.%N)
kill "$feeder_pid" 2>/dev/null
wait "$printer_pid" "$feeder_pid" 2>/dev/null
waited=$(python3 -c "print(f'{$ended - $killed:.1f}')")
report=$(grep -a "in line 0 of module PAGEWERK" "$job/transcript" | head -1)
echo "  killed after $(wc -c < "$job/capture") bytes; ended ${waited} s later, status $(cat "$job/status"): ${report}"
[[ "$(cat "$job/status")" == 0 ]] || fail "exit status $(cat "$job/status")"
[[ "$report" == "Device timeout in line 0 of module PAGEWERK at address "* ]] || fail "no Device timeout report"
python3 -c "import sys; sys.exit(0 if 59 <= $waited <= 65 else 1)" || fail "ended ${waited} s after the kill, not after the 60 s time-out"
cmp -s "$job/job.txt" "$job/job.orig" || fail "the input file changed"

echo "== a printer line that stays attached but takes nothing (a pseudo-terminal nobody reads)"
job="$work/deaf"
mkdir -p "$job"
python3 -c "
import sys
open(sys.argv[1], 'wb').write(b''.join(b'line %d\r\n' % i for i in range(1, 5001)))" "$job/job.txt"
# Holds the other side open, never reads it, until killed.
python3 -c "
import os, pty, sys, time
master, slave = pty.openpty()
os.symlink(os.ttyname(slave), sys.argv[1])
os.close(slave)
time.sleep(400)" "$job/com1" &
holder_pid=$!
for _ in $(seq 100); do [[ -e "$job/com1" ]] && break; sleep 0.05; done
mkfifo "$job/keys"
(printf '2\rJOB.TXT\r1\r'; sleep 300) > "$job/keys" &
feeder_pid=$!
started=$(date +%s.%N)
(cd "$job" && PAGEWERK_COM1="$job/com1" timeout 280 "$pagewerk" < keys > transcript 2>&1; echo $? > status) &
runner_pid=$!
reported=""
while kill -0 "$runner_pid" 2>/dev/null; do
  if [[ -z "$reported" ]] && grep -qa "Device timeout" "$job/transcript" 2>/dev/null; then reported=$(date +%s.%N); fi
  sleep 0.1
done
ended=$(date +%s.%N)
[[ -n "$reported" ]] || reported=$ended
kill "$feeder_pid" "$holder_pid" 2>/dev/null
wait "$feeder_pid" "$holder_pid" 2>/dev/null
to_report=$(python3 -c "print(f'{$reported - $started:.1f}')")
to_end=$(python3 -c "print(f'{$ended - $started:.1f}')")
echo "  report after ${to_report} s, end after ${to_end} s, status $(cat "$job/status")"
[[ "$(cat "$job/status")" == 0 ]] || fail "exit status $(cat "$job/status")"
grep -qa "Device timeout in line 0 of module PAGEWERK" "$job/transcript" || fail "no Device timeout report"
python3 -c "import sys; sys.exit(0 if $ended - $reported < 5 else 1)" || fail "the end came $(python3 -c "print(f'{$ended - $reported:.1f}')") s after the report"

echo "== a CPU-time limit (ulimit -S -t 1) in the middle of a 1 GB conversion"
mkdir -p "$work/cpu"
make_text "$work/cpu/text.txt" $((1024 * 1024 * 1024))
cp_started=$(date +%s.%N)
(cd "$work/cpu" && ulimit -S -t 1 && printf '1\rTEXT.TXT\rOUT.PS\r1\r5\r' |
  PAGEWERK_COM1="$work/cpu/no-printer" "$pagewerk" > transcript 2>&1; echo $? > status)
cp_ended=$(date +%s.%N)
out_bytes=$(stat -c %s "$work/cpu/OUT.PS")
echo "  ended after $(python3 -c "print(f'{$cp_ended - $cp_started:.2f}')") s, status $(cat "$work/cpu/status"), output $out_bytes bytes"
[[ "$(cat "$work/cpu/status")" == 0 ]] || fail "exit status $(cat "$work/cpu/status")"
(( out_bytes > 0 )) || fail "nothing written"
[[ "$(tail -c 2 "$work/cpu/OUT.PS" | od -An -tx1 | tr -d ' ')" == 0d0a ]] || fail "the output does not end with a whole line"
rm -rf "$work/cpu"

exit $failed
