// The page counter over what a converter writes, fed in pieces of random
// sizes as the growing file is read: it never crashes, and the counts are
// those of the same bytes fed whole.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "printer/pdf/postscript_page_progress.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  // The first byte gives the piece size, the rest is the output.
  const std::size_t piece = std::size_t{data[0]} % 64 + 1;
  const std::string_view output(reinterpret_cast<const char*>(data + 1), size - 1);

  pagewerk::PostScriptPageProgress whole;
  whole.take(output);
  pagewerk::PostScriptPageProgress pieces;
  for (std::size_t at = 0; at < output.size(); at += piece) pieces.take(output.substr(at, piece));

  if (whole.pagesBegun() != pieces.pagesBegun() || whole.pagesAnnounced() != pieces.pagesAnnounced()) std::abort();
  if (whole.pagesBegun() < 0 || (whole.pagesAnnounced() && *whole.pagesAnnounced() < 0)) std::abort();
  return 0;
}
