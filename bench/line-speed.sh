#!/usr/bin/env bash
# How close printing a text file comes to the speed of the line.
#
# Prints a text job of about 50 KB with preset 1 on the virtual printer at
# 9600 bits per second, in an 80x25 tmux pane so that the screen is drawn as
# for a user, and compares the operation's time (from the style answer to
# the menu again) with the line's limit: the job's bytes at 960 bytes a
# second, plus the pauses of 2 s, 3 s and 2 s (127 timer ticks, 6.975 s).
# While it runs, the pane is sampled to show that the screen keeps updating.
#
#   bench/line-speed.sh [build-dir] [lines]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
lines=${2:-700}
for tool in tmux bc; do
  command -v "$tool" >/dev/null || { echo "line-speed: needs $tool" >&2; exit 1; }
done
[ -x "$build/pagewerk" ] && [ -x "$build/virtual-printer" ] || { echo "line-speed: build first (make build)" >&2; exit 1; }

work=$(mktemp -d)
socket="pagewerk-bench-$$"
printer=
cleanup() {
  tmux -L "$socket" kill-server 2>/dev/null || true
  [ -n "$printer" ] && kill "$printer" 2>/dev/null && wait "$printer" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Lines of 62 characters: with "(", ") showline " and the line end each
# costs 75 bytes on the line.
for ((i = 1; i <= lines; i++)); do
  printf 'line %05d: the quick brown fox jumps over the lazy dog 0123\r\n' "$i"
done >"$work/job.txt"

"$build/virtual-printer" --link "$work/com1" --capture "$work/capture" --jobs "$work/printed" --speed 9600 \
  >"$work/printer.log" 2>&1 &
printer=$!
for _ in $(seq 100); do [ -e "$work/com1" ] && break; sleep 0.05; done
[ -e "$work/com1" ] || { echo "line-speed: the virtual printer did not start" >&2; cat "$work/printer.log" >&2; exit 1; }

pane() { tmux -L "$socket" capture-pane -p -t bench; }
waitFor() {  # text, seconds
  local deadline=$((SECONDS + $2))
  until pane | grep -qF -- "$1"; do
    [ $SECONDS -lt $deadline ] || { echo "line-speed: no '$1' on the screen:" >&2; pane >&2; exit 1; }
    sleep 0.01
  done
}
now() { date +%s.%N; }

tmux -L "$socket" -f /dev/null new-session -d -s bench -x 80 -y 25 \
  "cd '$work' && LC_ALL=C.UTF-8 PAGEWERK_COM1='$work/com1' '$build/pagewerk'"
waitFor "Choice?" 10
tmux -L "$socket" send-keys -t bench 2 Enter
waitFor "filename" 10
tmux -L "$socket" send-keys -t bench -l JOB.TXT
tmux -L "$socket" send-keys -t bench Enter
waitFor "Select printing option" 10
started=$(now)
tmux -L "$socket" send-keys -t bench 1 Enter

# Sample the progress window until the menu is back; count the different
# last echoed lines seen, one sample every half second.
waitFor "BEING SENT TO PRINTER" 10
samples=0
changes=0
previous=
while ! pane | grep -qF "Choice?"; do
  echoed=$(pane | sed -n '3,11p' | grep -E '^line [0-9]{5}' | tail -n 1 | cut -c1-10 || true)
  samples=$((samples + 1))
  if [ -n "$echoed" ] && [ "$echoed" != "$previous" ]; then changes=$((changes + 1)); previous=$echoed; fi
  for _ in $(seq 50); do pane | grep -qF "Choice?" && break; sleep 0.01; done
done
finished=$(now)
tmux -L "$socket" send-keys -t bench 5 Enter

sleep 0.5
bytes=$(stat -c %s "$work/capture")
# The start commands (everything before the status request) went out while
# the style menu was up, before the clock started.
before=$(grep -obUaP '\x14' "$work/capture" | head -n 1 | cut -d: -f1)
timed=$((bytes - before))
taken=$(echo "$finished - $started" | bc -l)
limit=$(echo "$timed / 960 + 6.975" | bc -l)
over=$(echo "($taken - $limit) * 100 / $limit" | bc -l)
printf 'job: %d lines, %d bytes on the line at 9600 bit/s, %d of them after the style answer\n' \
  "$lines" "$bytes" "$timed"
printf 'operation took %.2f s; line limit %.2f s (bytes/960 + 6.975 s of pauses); %+.2f %%\n' "$taken" "$limit" "$over"
printf 'screen: %d samples, the last echoed line changed %d times\n' "$samples" "$changes"
