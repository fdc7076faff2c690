#include "printer/pdf/postscript_page_progress.hpp"

#include <algorithm>
#include <charconv>

namespace pagewerk {

namespace {
constexpr std::string_view pageComment = "%%Page:";
constexpr std::string_view pagesComment = "%%Pages:";
// "%%Pages: " and a count of pages far beyond any real document.
constexpr std::size_t lineStartKept = 24;
}  // namespace

// Only a line's start is kept, so a long stretch of data costs no copying.
void PostScriptPageProgress::take(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t end = bytes.find_first_of("\r\n");
    if (lineStart_.size() < lineStartKept) {
      lineStart_.append(bytes.substr(0, std::min(end, lineStartKept - lineStart_.size())));
    }
    if (end == std::string_view::npos) return;
    lineEnded();
    bytes.remove_prefix(end + 1);
  }
}

void PostScriptPageProgress::lineEnded() {
  const std::string_view line = lineStart_;
  if (line.starts_with(pageComment)) {
    ++pagesBegun_;
  } else if (line.starts_with(pagesComment) && !headerCounted_) {
    // Only the first: an embedded document's own count is not the job's.
    headerCounted_ = true;
    std::string_view count = line.substr(pagesComment.size());
    while (!count.empty() && count.front() == ' ') count.remove_prefix(1);
    int pages = 0;
    const auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), pages);
    if (error == std::errc() && end != count.data() && pages >= 0) pagesAnnounced_ = pages;
  }
  lineStart_.clear();
}

}  // namespace pagewerk
