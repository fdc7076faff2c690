#pragma once
// How far a PostScript writer has come, read from its output as it grows: a
// writer that keeps the document structuring conventions announces the page
// count in its header (%%Pages: n) and begins every page with a %%Page:
// line, so the pages begun so far are the converter's own report of its
// progress. The output arrives in pieces of any size.

#include <optional>
#include <string>
#include <string_view>

namespace pagewerk {

class PostScriptPageProgress {
 public:
  void take(std::string_view bytes);

  int pagesBegun() const { return pagesBegun_; }
  // Nothing until the header has said it (or when it says "(atend)").
  std::optional<int> pagesAnnounced() const { return pagesAnnounced_; }

 private:
  void lineEnded();

  // The start of the current line: enough to tell the two comments apart.
  std::string lineStart_;
  int pagesBegun_ = 0;
  std::optional<int> pagesAnnounced_;
  bool headerCounted_ = false;
};

}  // namespace pagewerk
