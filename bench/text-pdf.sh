# Sourced by the PDF benchmarks: make_text_pdf PAGES OUT writes a PDF of
# PAGES pages of 60 Courier lines each, made by Ghostscript, the same
# document for every benchmark that measures a text PDF.
make_text_pdf() {
  local pages=$1 out=$2
  gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pdfwrite -sOutputFile="$out" - <<PS
%!PS
/Courier findfont 10 scalefont setfont
1 1 $pages { /p exch def
  1 1 60 { /l exch def 40 800 l 12 mul sub moveto
    (page ) show p 10 string cvs show ( line ) show l 10 string cvs show
    (: the quick brown fox jumps over the lazy dog) show } for
  showpage } for
PS
}
