#!/usr/bin/env bash
# Starts pagewerk in this terminal, from the directory make was run in.
#
# With PAGEWERK_COM1 set, the program talks to that device (a real printer on
# a serial port or USB adapter). Without it, a virtual PostScript printer is
# started on a pseudo-terminal at the line speed and stands in as the first
# serial port; the jobs it prints land as PDF files in printed/. It is stopped
# when the program ends, whichever way.
set -euo pipefail
build=${1:-build}

if [ -n "${PAGEWERK_COM1:-}" ]; then
  exec "$build/pagewerk"
fi

link="$build/virtual-com1"
log="$build/virtual-printer.log"
mkdir -p printed
rm -f "$link"
"$build/virtual-printer" --link "$link" --jobs printed --speed 9600 >"$log" 2>&1 &
printer=$!
trap 'kill "$printer" 2>/dev/null; wait "$printer" 2>/dev/null || true' EXIT

for _ in $(seq 100); do
  [ -e "$link" ] && break
  if ! kill -0 "$printer" 2>/dev/null; then
    echo "The virtual printer did not start; its log, $log:" >&2
    cat "$log" >&2
    exit 1
  fi
  sleep 0.05
done
[ -e "$link" ] || { echo "The virtual printer did not make $link in time." >&2; exit 1; }

status=0
PAGEWERK_COM1="$link" "$build/pagewerk" || status=$?
echo "Printed jobs, if any, are in $(pwd)/printed/"
exit $status
