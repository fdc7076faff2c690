#include "pages/line_preparation.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "pages/line_preparation_blocks.hpp"

namespace pagewerk {

namespace {

constexpr char backslash = '\\';
constexpr char tab = '\t';

}  // namespace

// One pass from the end, so that the line grows once and every byte moves once,
// however many occurrences a long line holds. Each original occurrence gets
// exactly one backslash; an inserted backslash is never looked at again.
void escapeChar(std::string& text, std::string_view ch) {
  if (ch.size() != 1) return;
  const char target = ch.front();
  const auto occurrences = static_cast<std::size_t>(std::count(text.begin(), text.end(), target));
  if (occurrences == 0) return;
  std::size_t from = text.size();
  text.resize(text.size() + occurrences);
  std::size_t to = text.size();
  while (from > 0) {
    const char byte = text[--from];
    text[--to] = byte;
    if (byte == target) text[--to] = backslash;
  }
}

// A negative count deletes the tabs, as a count of 0 does.
void expandTabs(std::string& text, int count) {
  const std::size_t width = count > 0 ? static_cast<std::size_t>(count) : 0;
  if (text.find(tab) == std::string::npos) return;
  std::string widened;
  widened.reserve(text.size() + 8 * width);
  for (char byte : text) {
    if (byte == tab) {
      widened.append(width, ' ');
    } else {
      widened.push_back(byte);
    }
  }
  text.swap(widened);
}

// Gives the same bytes as the three escapes and the tab step applied one
// after the other, forward and a block at a time: a block with none of the
// four bytes (most of them) is one move; one with any is moved in runs
// between them, each of them prepared from the table, so there is no limit
// on how many a line holds.
PreparedPiece preparePiece(const char* from, const char* end, char* target) {
  return preparation_detail::preparePieceInline(from, end, target);
}

}  // namespace pagewerk
