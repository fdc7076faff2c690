#include "pages/line_preparation.hpp"

#include <algorithm>

namespace pagewerk {

namespace {

constexpr char backslash = '\\';
constexpr char tab = '\t';

bool needsPreparing(unsigned char byte) { return byte == '\\' || byte == '(' || byte == ')' || byte == '\t'; }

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

// Most lines hold none of the four bytes; those are left alone after one scan.
// The rest are rebuilt in one pass that gives the same bytes as the three
// escapes and the tab step applied one after the other.
void prepareLine(std::string& text) {
  const auto first = std::find_if(text.begin(), text.end(),
                                  [](char byte) { return needsPreparing(static_cast<unsigned char>(byte)); });
  if (first == text.end()) return;
  std::string prepared;
  prepared.reserve(text.size() + text.size() / 4 + 16);
  prepared.append(text.begin(), first);
  for (auto it = first; it != text.end(); ++it) {
    const char byte = *it;
    if (byte == tab) {
      prepared.append(static_cast<std::size_t>(tabWidth), ' ');
    } else {
      if (needsPreparing(static_cast<unsigned char>(byte))) prepared.push_back(backslash);
      prepared.push_back(byte);
    }
  }
  text.swap(prepared);
}

}  // namespace pagewerk
