#include "pages/line_preparation.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "console/byte_search.hpp"

namespace pagewerk {

namespace {

constexpr char backslash = '\\';
constexpr char tab = '\t';
constexpr char formFeed = '\f';
constexpr std::size_t tabBlanks = static_cast<std::size_t>(tabWidth);
static_assert(tabBlanks == 8, "a byte's prepared form is one word of eight bytes");

// What each byte becomes, as eight bytes of which the first `advance` count:
// itself, a backslash and itself, or a tab's blanks. Writing all eight and
// moving on by the count prepares a byte without a branch on what it is, so
// a run dense with bytes to change costs the same for any mix of them.
struct ByteForms {
  std::array<std::array<char, 8>, 256> bytes{};
  std::array<std::uint8_t, 256> advance{};
};

constexpr ByteForms makeByteForms() {
  ByteForms forms;
  for (int value = 0; value < 256; ++value) {
    const char byte = static_cast<char>(value);
    auto& form = forms.bytes[static_cast<std::size_t>(value)];
    auto& advance = forms.advance[static_cast<std::size_t>(value)];
    if (byte == backslash || byte == '(' || byte == ')') {
      form[0] = backslash;
      form[1] = byte;
      advance = 2;
    } else if (byte == tab) {
      form.fill(' ');
      advance = static_cast<std::uint8_t>(tabBlanks);
    } else {
      form[0] = byte;
      advance = 1;
    }
  }
  return forms;
}

constexpr ByteForms byteForms = makeByteForms();

char* putForm(char byte, char* target) {
  const auto value = static_cast<unsigned char>(byte);
  std::memcpy(target, byteForms.bytes[value].data(), 8);
  return target + byteForms.advance[value];
}

#if defined(__SSE2__)

// The bytes from `from` to end, none of them a form feed. Each byte's word
// ends at most eight bytes past where the byte's form starts, which is within
// the eight bytes of room that the byte has.
char* putForms(const char* from, const char* end, char* target) {
  for (; from < end; ++from) target = putForm(*from, target);
  return target;
}

constexpr std::size_t block = searchBlockBytes;

unsigned changedIn(const char* bytes) { return soughtInBlock<backslash, '(', ')', tab, formFeed>(bytes); }

// The piece of width to twice width bytes at from, brought into one block
// by two moves of width that may overlap.
template <std::size_t width>
char* copyUnchangedOverlapping(const char* from, std::size_t size, char* target) {
  static_assert(2 * width <= block);
  std::array<char, block> bytes{};
  std::memcpy(bytes.data(), from, width);
  std::memcpy(bytes.data() + width, from + size - width, width);
  if (changedIn(bytes.data()) != 0) return nullptr;
  std::memcpy(target, from, width);
  std::memcpy(target + size - width, from + size - width, width);
  return target + size;
}

// A piece shorter than a block, read without looking past its end: two
// moves that may overlap (or three bytes) bring all of its bytes into one
// block, whose look tells whether any of them changes; when none does, the
// same moves write it. Returns null when some byte changes.
char* copyUnchangedShort(const char* from, std::size_t size, char* target) {
  if (size >= 8) return copyUnchangedOverlapping<8>(from, size, target);
  if (size >= 4) return copyUnchangedOverlapping<4>(from, size, target);
  std::array<char, block> bytes{};
  if (size > 0) {
    bytes[0] = from[0];
    bytes[1] = from[size / 2];
    bytes[2] = from[size - 1];
    if (changedIn(bytes.data()) != 0) return nullptr;
    target[0] = from[0];
    target[size / 2] = from[size / 2];
    target[size - 1] = from[size - 1];
  }
  return target + size;
}

#endif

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
// four bytes (most of them) is copied whole; one with any is prepared byte
// by byte from the table, so there is no limit on how many a line holds.
PreparedPiece preparePiece(const char* from, const char* end, char* target) {
#if defined(__SSE2__)
  const auto size = static_cast<std::size_t>(end - from);
  if (size < block) {
    if (char* const copied = copyUnchangedShort(from, size, target)) return {end, copied};
  } else {
    for (; static_cast<std::size_t>(end - from) > block; from += block) {
      // The block's move also writes the bytes before its first changed
      // one where they belong; the table takes over from that byte.
      const unsigned changed = changedIn(from);
      std::memcpy(target, from, block);
      if (changed == 0) {
        target += block;
        continue;
      }
      const auto first = static_cast<std::size_t>(std::countr_zero(changed));
      const unsigned feeds = soughtInBlock<formFeed>(from);
      if (feeds != 0) {
        const char* const feed = from + std::countr_zero(feeds);
        return {feed, putForms(from + first, feed, target + first)};
      }
      target = putForms(from + first, from + block, target + first);
    }
    // The rest, one to sixteen bytes, through the last block of the piece.
    // When none of its bytes changes, the bytes before the rest did not
    // change either and were copied as they are, so the block's move writes
    // them again as they stand.
    const std::size_t rest = static_cast<std::size_t>(end - from);
    const char* const last = end - block;
    if (changedIn(last) == 0) {
      std::memcpy(target - (block - rest), last, block);
      return {end, target + rest};
    }
  }
#endif
  for (; from < end; ++from) {
    if (*from == formFeed) return {from, target};
    target = putForm(*from, target);
  }
  return {end, target};
}

}  // namespace pagewerk
