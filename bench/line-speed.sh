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
# The set-up says how pagewerk reaches the printer: its pseudo-terminal as
# the serial line (serial), ser2net in front of it speaking RFC 2217
# (rfc2217) or raw TCP (ser2net-raw), or the printer's own TCP port (socket).
# The compression is PAGEWERK_LINE_COMPRESSION for the job (off, lzw, flate
# or auto); the time to the printer's end of job is from the style answer to
# the last byte the printer received (its capture's last change), which is
# what compression shortens.
#
# Instead of a number of lines, a text file may be given (the README, say),
# which is then the job.
#
#   bench/line-speed.sh [build-dir] [lines|text-file] [serial|rfc2217|ser2net-raw|socket] [off|lzw|flate|auto]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
lines=${2:-700}
setup=${3:-serial}
compression=${4:-off}
case "$compression" in
  off | lzw | flate | auto) ;;
  *) echo "line-speed: no compression '$compression'" >&2; exit 1 ;;
esac
case "$setup" in
  serial | socket) ;;
  rfc2217 | ser2net-raw) command -v ser2net >/dev/null || { echo "line-speed: needs ser2net" >&2; exit 1; } ;;
  *) echo "line-speed: no set-up '$setup'" >&2; exit 1 ;;
esac
for tool in tmux bc; do
  command -v "$tool" >/dev/null || { echo "line-speed: needs $tool" >&2; exit 1; }
done
[ -x "$build/pagewerk" ] && [ -x "$build/virtual-printer" ] || { echo "line-speed: build first (make build)" >&2; exit 1; }

work=$(mktemp -d)
socket="pagewerk-bench-$$"
printer=
server=
cleanup() {
  tmux -L "$socket" kill-server 2>/dev/null || true
  [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null || true
  [ -n "$printer" ] && kill "$printer" 2>/dev/null && wait "$printer" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Lines of 62 characters: with "(", ") showline " and the line end each
# costs 75 bytes on the line.
if [ -f "$lines" ]; then
  cp "$lines" "$work/job.txt"
  lines=$(wc -l <"$work/job.txt")
else
  for ((i = 1; i <= lines; i++)); do
    printf 'line %05d: the quick brown fox jumps over the lazy dog 0123\r\n' "$i"
  done >"$work/job.txt"
fi

# A loopback port nobody uses yet, for ser2net.
freePort() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
# Its first line: the pseudo-terminal's path, or the address it listens on.
firstLine() {
  for _ in $(seq 100); do [ -s "$work/printer.out" ] && break; sleep 0.05; done
  head -n 1 "$work/printer.out"
}

if [ "$setup" = socket ]; then
  "$build/virtual-printer" --listen 127.0.0.1:0 --capture "$work/capture" --jobs "$work/printed" --speed 9600 \
    >"$work/printer.out" 2>"$work/printer.log" &
else
  "$build/virtual-printer" --capture "$work/capture" --jobs "$work/printed" --speed 9600 \
    >"$work/printer.out" 2>"$work/printer.log" &
fi
printer=$!
line=$(firstLine)
[ -n "$line" ] || { echo "line-speed: the virtual printer did not start" >&2; cat "$work/printer.log" >&2; exit 1; }
case "$setup" in
  serial) com1=$line ;;
  socket) com1=socket://$line ;;
  *)
    port=$(freePort)
    accepter=tcp
    [ "$setup" = rfc2217 ] && accepter='telnet(rfc2217),tcp'
    printf '%%YAML 1.1\n---\nconnection: &printer\n  accepter: %s,127.0.0.1,%s\n  connector: serialdev,%s,9600n81,local\n' \
      "$accepter" "$port" "$line" >"$work/ser2net.yaml"
    ser2net -n -d -c "$work/ser2net.yaml" -P "$work/ser2net.pid" >"$work/ser2net.log" 2>&1 &
    server=$!
    for _ in $(seq 100); do grep -q "$(printf '0100007F:%04X [0-9A-F:]* 0A' "$port")" /proc/net/tcp && break; sleep 0.05; done
    scheme=socket
    [ "$setup" = rfc2217 ] && scheme=rfc2217
    com1=$scheme://127.0.0.1:$port
    ;;
esac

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
  "cd '$work' && LC_ALL=C.UTF-8 PAGEWERK_COM1='$com1' PAGEWERK_LINE_COMPRESSION='$compression' '$build/pagewerk'"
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
lastByte=$(stat -c %.9Y "$work/capture")
bytes=$(stat -c %s "$work/capture")
# The start commands (everything before the status request) went out while
# the style menu was up, before the clock started.
before=$(grep -obUaP '\x14' "$work/capture" | head -n 1 | cut -d: -f1)
timed=$((bytes - before))
taken=$(echo "$finished - $started" | bc -l)
limit=$(echo "$timed / 960 + 6.975" | bc -l)
over=$(echo "($taken - $limit) * 100 / $limit" | bc -l)
toEnd=$(echo "$lastByte - $started" | bc -l)
printf 'set-up: %s (PAGEWERK_COM1=%s), PAGEWERK_LINE_COMPRESSION=%s\n' "$setup" "$com1" "$compression"
printf 'job: %d lines, %d bytes on the line at 9600 bit/s, %d of them after the style answer\n' \
  "$lines" "$bytes" "$timed"
printf 'operation took %.2f s; line limit %.2f s (bytes/960 + 6.975 s of pauses); %+.2f %%\n' "$taken" "$limit" "$over"
printf 'to the printer'"'"'s end of job (its last byte) %.2f s after the style answer\n' "$toEnd"
printf 'screen: %d samples, the last echoed line changed %d times\n' "$samples" "$changes"
