#!/usr/bin/env bash
# Which converter sends a PDF in fewer bytes: poppler's pdftops (level 2)
# against Ghostscript's ps2write (level 2, PAGEWERK_PDF=gs-level2), each
# uncompressed and through the program's own LZW and Flate encoder
# (bench/line_bytes.cpp over src/printer/compression), on a set of PDFs:
# a text PDF that Ghostscript makes here (60 lines of Courier a page, the
# pages given) and the PDFs Debian ships that are found on this machine
# (CUPS's banners and test pages, package manuals), or the PDFs given.
# The line time is the bytes at 960 a second (9600 bit/s).
#
#   bench/pdf-converters.sh [pages] [PDF...]
set -euo pipefail
. "$(dirname "$0")/text-pdf.sh"
root=$(cd "$(dirname "$0")/.." && pwd)
pages=${1:-10}
shift || true
for tool in gs pdftops c++; do
  command -v "$tool" >/dev/null || { echo "pdf-converters: needs $tool" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

c++ -O2 -std=c++20 -I "$root/src" -o "$work/line-bytes" "$root/bench/line_bytes.cpp" \
  "$root"/src/printer/compression/*.cpp -lz -lzopfli

make_text_pdf "$pages" "$work/text-$pages-pages.pdf"

pdfs=("$work/text-$pages-pages.pdf")
if [ $# -gt 0 ]; then
  pdfs+=("$@")
else
  while IFS= read -r found; do pdfs+=("$found"); done < <(
    ls /usr/share/cups/data/default-testpage.pdf /usr/share/cups/data/form_english.pdf \
      /usr/share/cups/data/confidential.pdf /usr/share/doc/libtasn1-doc/libtasn1.pdf \
      /usr/share/doc/shared-mime-info/*.pdf 2>/dev/null || true)
fi

printf '| PDF | pages | pdftops | + LZW | + Flate | ps2write | + LZW | + Flate |\n'
printf '|---|---|---|---|---|---|---|---|\n'
for pdf in "${pdfs[@]}"; do
  count=$(gs -q -dNODISPLAY -dNOSAFER -c "($pdf) (r) file runpdfbegin pdfpagecount = quit" 2>/dev/null || echo "?")
  pdftops -level2 "$pdf" "$work/pdftops.ps"
  gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=ps2write -dLanguageLevel=2 -sOutputFile="$work/ps2write.ps" "$pdf"
  read -r p pl pf < <("$work/line-bytes" "$work/pdftops.ps")
  read -r g gl gf < <("$work/line-bytes" "$work/ps2write.ps")
  cell() { printf '%d B, %.0f s' "$1" "$(echo "$1 / 960" | bc -l)"; }
  printf '| %s | %s | %s | %s | %s | %s | %s | %s |\n' "$(basename "$pdf")" "$count" \
    "$(cell "$p")" "$(cell "$pl")" "$(cell "$pf")" "$(cell "$g")" "$(cell "$gl")" "$(cell "$gf")"
done
