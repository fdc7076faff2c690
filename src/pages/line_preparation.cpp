#include "pages/line_preparation.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "console/byte_search.hpp"

namespace pagewerk {

namespace {

constexpr char backslash = '\\';
constexpr char tab = '\t';
constexpr char formFeed = '\f';
constexpr std::size_t tabBlanks = static_cast<std::size_t>(tabWidth);

// Calls noted for each byte that preparation changes, and for each form feed,
// which it leaves but notes.
template <class Noted>
void forEachNoted(std::string_view text, Noted&& noted) {
  forEachOf<backslash, '(', ')', tab, formFeed>(text.data(), text.data() + text.size(), noted);
}
constexpr bool changed(char byte) { return byte == backslash || byte == '(' || byte == ')' || byte == tab; }

// Where the changed bytes of a line stand, found in one forward search and
// used for the fill from the back. A line with more of them than are kept is
// filled byte by byte from its first one.
constexpr std::size_t keptPositions = 64;

struct ChangedBytes {
  std::array<std::size_t, keptPositions> positions;
  std::size_t found = 0;
  std::size_t growth = 0;  // one byte per escape, seven per tab
  bool formFeed = false;
};

ChangedBytes findChanged(std::string_view text) {
  ChangedBytes changes;
  const char* const begin = text.data();
  forEachNoted(text, [&](const char* at) {
    if (*at == formFeed) {
      changes.formFeed = true;
      return;
    }
    if (changes.found < keptPositions) changes.positions[changes.found] = static_cast<std::size_t>(at - begin);
    ++changes.found;
    changes.growth += *at == tab ? tabBlanks - 1 : 1;
  });
  return changes;
}

// Writes the prepared form of the size bytes at source to target (which
// does not overlap it), from the back, run by run between the changed bytes.
void fillPrepared(const char* source, std::size_t size, char* target, const ChangedBytes& changes) {
  std::size_t from = size;
  std::size_t to = size + changes.growth;
  const auto putChanged = [&](char byte) {
    if (byte == tab) {
      to -= tabBlanks;
      std::memset(target + to, ' ', tabBlanks);
    } else {
      to -= 2;
      target[to + 1] = byte;
      target[to] = backslash;
    }
  };
  const std::size_t first = changes.found > 0 ? changes.positions[0] : size;
  if (changes.found > keptPositions) {
    while (from > first) {
      const char byte = source[--from];
      if (changed(byte)) {
        putChanged(byte);
      } else {
        target[--to] = byte;
      }
    }
  } else {
    for (std::size_t kept = changes.found; kept > 0;) {
      const std::size_t at = changes.positions[--kept];
      const std::size_t run = from - at - 1;
      to -= run;
      std::memcpy(target + to, source + at + 1, run);
      putChanged(source[at]);
      from = at;
    }
  }
  std::memcpy(target, source, first);
}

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
// after the other: most lines hold none of the four bytes and are handed back
// as they are after one search; the rest are filled into room at their
// prepared size.
PreparedLine prepareLine(std::string_view text, std::string& room) {
  const ChangedBytes changes = findChanged(text);
  if (changes.found == 0) return {text, changes.formFeed};
  // The room only grows, so that a line shorter than the last one is not
  // preceded by the string filling its new size with zeros.
  const std::size_t size = text.size() + changes.growth;
  if (room.size() < size) room.resize(size);
  fillPrepared(text.data(), text.size(), room.data(), changes);
  return {std::string_view(room).substr(0, size), changes.formFeed};
}

}  // namespace pagewerk
