#include "pages/line_preparation.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace pagewerk {

namespace {

constexpr char backslash = '\\';
constexpr char tab = '\t';
constexpr std::size_t tabBlanks = static_cast<std::size_t>(tabWidth);

constexpr bool changed(char byte) { return byte == backslash || byte == '(' || byte == ')' || byte == tab; }

// Preparation runs over every byte of every converted file, so the search for
// the four bytes looks at sixteen at a time, in the compiler's portable vector
// type (SSE2 or NEON), and yields a bit per changed byte; lines are short, so
// the search avoids any branch that depends on the bytes themselves.
using ByteBlock = unsigned char __attribute__((vector_size(16)));
constexpr std::size_t blockBytes = sizeof(ByteBlock);

// One bit per byte of an eight-byte half whose bytes are 0 or 0xFF.
unsigned halfMask(std::uint64_t half) {
  return static_cast<unsigned>(((half & 0x8080808080808080u) * 0x0002040810204081u) >> 56);
}

// Bit i is set when byte i of the sixteen at bytes is one of the four.
unsigned blockMask(const char* bytes) {
  ByteBlock block;
  std::memcpy(&block, bytes, sizeof block);
  const auto hits = (block == '\\') | ((block | 1) == ')') | (block == '\t');
  std::uint64_t halves[2];
  std::memcpy(halves, &hits, sizeof halves);
  return halfMask(halves[0]) | (halfMask(halves[1]) << 8);
}

// The mask of the sixteen bytes from position block (fewer at the end of the
// text). The last bytes of a text of sixteen or more are looked at through its
// last sixteen, so that no partial block is copied.
unsigned changedMask(std::string_view text, std::size_t block) {
  const std::size_t count = text.size() - block;
  if (count >= blockBytes) return blockMask(text.data() + block);
  if (text.size() >= blockBytes) return blockMask(text.data() + text.size() - blockBytes) >> (blockBytes - count);
  char shortText[blockBytes] = {};
  std::memcpy(shortText, text.data() + block, count);
  return blockMask(shortText);
}

// Where the changed bytes of a line stand, found in one forward search and
// used for the fill from the back; a line with more of them than this is
// filled byte by byte.
constexpr std::size_t keptPositions = 64;

// Fills text from the back, byte by byte, from its old end (from) down to its
// first changed byte; to is its new end.
void fillBytewise(char* bytes, std::size_t first, std::size_t from, std::size_t to) {
  while (from > first) {
    const char byte = bytes[--from];
    if (byte == tab) {
      to -= tabBlanks;
      std::memset(bytes + to, ' ', tabBlanks);
    } else {
      bytes[--to] = byte;
      if (changed(byte)) bytes[--to] = backslash;
    }
  }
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
// after the other, in place: most lines hold none of the four bytes and are
// left alone after one search; the rest grow once to their prepared size and
// are filled from the back, run by run between the changed bytes.
void prepareLine(std::string& text) {
  std::array<std::size_t, keptPositions> positions;
  std::size_t found = 0;
  std::size_t growth = 0;
  for (std::size_t block = 0; block < text.size(); block += blockBytes) {
    for (unsigned mask = changedMask(text, block); mask != 0; mask &= mask - 1) {
      const std::size_t at = block + static_cast<std::size_t>(std::countr_zero(mask));
      if (found < keptPositions) positions[found] = at;
      ++found;
      growth += text[at] == tab ? tabBlanks - 1 : 1;
    }
  }
  if (found == 0) return;
  std::size_t from = text.size();
  text.resize(text.size() + growth);
  char* bytes = text.data();
  if (found > keptPositions) {
    fillBytewise(bytes, positions[0], from, text.size());
    return;
  }
  std::size_t to = text.size();
  while (found > 0) {
    const std::size_t at = positions[--found];
    const std::size_t run = from - at - 1;
    to -= run;
    std::memmove(bytes + to, bytes + at + 1, run);
    if (bytes[at] == tab) {
      to -= tabBlanks;
      std::memset(bytes + to, ' ', tabBlanks);
    } else {
      to -= 2;
      bytes[to + 1] = bytes[at];
      bytes[to] = backslash;
    }
    from = at;
  }
}

}  // namespace pagewerk
