/*
 * Runs Ghostscript through the shell and takes what it prints as the answer. The page count needs
 * exit status 0, while the page text is whatever was written, even by a run that failed.
 */
#include "support/pdf_reading.hpp"

#include <cstdio>
#include <cstdlib>

#include "support/tmux_screen.hpp"

namespace pagewerk::testing {

bool commandOutput(const std::string& command, std::string& output) {
  output.clear();
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return false;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, got);
  // pclose gives the wait status, so a non-zero exit and a death by signal both count as failure.
  return ::pclose(pipe) == 0;
}

int pdfPageCount(const std::filesystem::path& pdf) {
  std::string output;
  const std::string command = "gs -q -dNODISPLAY -dNOSAFER -c \"(" + pdf.string() +
                              ") (r) file runpdfbegin pdfpagecount = quit\" 2>/dev/null";
  // Empty output must be caught here, as atoi would make it 0 pages.
  if (!commandOutput(command, output) || output.empty()) return -1;
  return std::atoi(output.c_str());
}

std::string pdfPageText(const std::filesystem::path& pdf, int page) {
  std::string output;
  // Page 3 gives "-dFirstPage=3 -dLastPage=3 "; without a range every page is read.
  const std::string pages =
      page > 0 ? "-dFirstPage=" + std::to_string(page) + " -dLastPage=" + std::to_string(page) + " " : "";
  const std::string command = "gs -q -dBATCH -dNOPAUSE -sDEVICE=txtwrite " + pages + "-sOutputFile=- " +
                              shellQuoted(pdf.string()) + " 2>/dev/null";
  commandOutput(command, output);
  std::erase(output, '\r');
  return output;
}

}  // namespace pagewerk::testing
