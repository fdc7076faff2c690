#!/usr/bin/env bash
# What sending a PDF costs on the line: the size of the converted job at
# each PostScript level, and the time of the whole job at 9600 bits per
# second against the line's limit plus the conversion.
#
# Makes a text PDF of `pages` pages of 60 lines of Courier with Ghostscript's
# PDF writer and sends it with choice 3 at each level (level2 and level1, or
# the one given) to the virtual printer at 9600 bit/s, timed from the start
# of the program to its end (the program paces the line at 9600 bit/s
# whatever the printer's side says, so every run takes the line's time). The
# limit is the bytes after the status request at 960 bytes a second, plus
# the pauses of 2 s and 3 s (91 timer ticks, 4.998 s), plus pdftops's own
# time for the same PDF. 20 pages take about 13 minutes for both levels.
#
# The compression (PAGEWERK_LINE_COMPRESSION: off, lzw, flate or auto) is
# the fourth argument; for a PDF it is auto unless set. Which converter
# writes fewer bytes is bench/pdf-converters.sh's question.
#
#   bench/pdf-send.sh [build-dir] [pages] [level2|level1|gs-level2] [off|lzw|flate|auto]
set -euo pipefail
. "$(dirname "$0")/text-pdf.sh"
build=$(cd "${1:-build}" && pwd)
pages=${2:-20}
levels=${3:-level2 level1}
compression=${4:-auto}
for tool in gs pdftops bc; do
  command -v "$tool" >/dev/null || { echo "pdf-send: needs $tool" >&2; exit 1; }
done
[ -x "$build/pagewerk" ] && [ -x "$build/virtual-printer" ] || { echo "pdf-send: build first (make build)" >&2; exit 1; }

work=$(mktemp -d)
printer=
cleanup() {
  [ -n "$printer" ] && kill "$printer" 2>/dev/null && wait "$printer" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

make_text_pdf "$pages" "$work/doc.pdf"

now() { date +%s.%N; }

# Sends doc.pdf with the given PAGEWERK_PDF, the printer at the given line
# speed; leaves the bytes the printer received in $work/capture-LEVEL-SPEED
# and prints the seconds the program ran.
send() {  # level speed
  local capture="$work/capture-$1-$2"
  rm -rf "$work/com1" "$work/printed"
  "$build/virtual-printer" --link "$work/com1" --capture "$capture" --jobs "$work/printed" --speed "$2" \
    >"$work/printer.log" 2>&1 &
  printer=$!
  for _ in $(seq 100); do [ -e "$work/com1" ] && break; sleep 0.05; done
  [ -e "$work/com1" ] || { echo "pdf-send: the virtual printer did not start" >&2; cat "$work/printer.log" >&2; exit 1; }
  local started finished
  started=$(now)
  (cd "$work" && printf '3\rDOC.PDF\r' | LC_ALL=C.UTF-8 PAGEWERK_COM1="$work/com1" PAGEWERK_PDF="$1" PAGEWERK_LINE_COMPRESSION="$compression" \
    "$build/pagewerk" >"$work/transcript" 2>"$work/errors")
  finished=$(now)
  sleep 0.5
  kill "$printer" 2>/dev/null && wait "$printer" 2>/dev/null || true
  printer=
  echo "$finished - $started" | bc -l
}

printf 'PDF: %d pages of 60 lines, %d bytes; PAGEWERK_LINE_COMPRESSION=%s\n' "$pages" "$(stat -c %s "$work/doc.pdf")" \
  "$compression"
for level in $levels; do
  converted=$(now)
  if [ "$level" = gs-level2 ]; then
    gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=ps2write -dLanguageLevel=2 -sOutputFile="$work/alone.ps" "$work/doc.pdf"
  else
    pdftops "-$level" "$work/doc.pdf" "$work/alone.ps"
  fi
  conversion=$(echo "$(now) - $converted" | bc -l)

  taken=$(send "$level" 9600)
  capture="$work/capture-$level-9600"
  bytes=$(stat -c %s "$capture")
  # The start commands went out before the pauses; the limit's clock starts
  # with the status request.
  before=$(grep -obUaP '\x14' "$capture" | head -n 1 | cut -d: -f1)
  timed=$((bytes - before))
  limit=$(echo "$timed / 960 + 4.998 + $conversion" | bc -l)
  over=$(echo "($taken - $limit) * 100 / $limit" | bc -l)
  printf '%s: %d bytes on the line (PostScript %d bytes); the converter alone %.2f s\n' \
    "$level" "$bytes" "$(stat -c %s "$work/alone.ps")" "$conversion"
  printf '%s: job took %.2f s; limit %.2f s (bytes/960 + 4.998 s of pauses + the conversion); %+.2f %%\n' \
    "$level" "$taken" "$limit" "$over"
done
