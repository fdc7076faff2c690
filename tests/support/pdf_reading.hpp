#pragma once
// The printed PDFs as Ghostscript reads them back: how many pages, and the
// text on them.

#include <filesystem>
#include <string>

namespace pagewerk::testing {

// The output of a shell command, and whether it succeeded.
bool commandOutput(const std::string& command, std::string& output);

// Pages of a PDF as Ghostscript counts them; -1 when it cannot read it (yet).
int pdfPageCount(const std::filesystem::path& pdf);

// The text Ghostscript finds on one page of a PDF (all pages: page 0), its
// line ends as 10.
std::string pdfPageText(const std::filesystem::path& pdf, int page);
inline std::string pdfText(const std::filesystem::path& pdf) { return pdfPageText(pdf, 0); }

}  // namespace pagewerk::testing
