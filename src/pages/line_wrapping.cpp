#include "pages/line_wrapping.hpp"

#include <algorithm>
#include <bit>
#include <array>
#include <cstdint>
#include <cstring>

#include "console/byte_search.hpp"
#include "pages/line_preparation.hpp"

namespace pagewerk {

namespace {

constexpr std::array<std::size_t, stylePresets.size()> presetWidths = {80, 120, 137, 103, 177, 80};

// The page's x coordinates in points, upright or turned.
constexpr int firstColumnX = 18;
constexpr int secondColumnX = 380;
constexpr int rightMargin = 18;
constexpr int uprightWidth = 612;
constexpr int turnedWidth = 770;

constexpr char tab = '\t';
constexpr std::size_t tabBlanks = static_cast<std::size_t>(tabWidth);

}  // namespace

std::size_t columnWidth(const PrintStyle& style, bool secondColumn) {
  for (std::size_t row = 0; row < stylePresets.size(); ++row) {
    if (style == stylePresets[row]) return presetWidths[row];
  }
  if (style.xSize <= 0) return unwrapped;
  const bool twoColumns = style.columnCount == 2;
  const int x = twoColumns && secondColumn ? secondColumnX : firstColumnX;
  const int pageRight = (style.orientation == 1 ? turnedWidth : uprightWidth) - rightMargin;
  const int right = twoColumns && !secondColumn ? secondColumnX : pageRight;
  // A character is 0.6 xSize points wide: the whole ones in right - x points.
  const int width = (right - x) * 10 / (6 * style.xSize);
  return width >= 1 ? static_cast<std::size_t>(width) : unwrapped;
}

namespace {

#if defined(__SSE2__)
// The set bits of a block's mask of sixteen, counted a byte at a time in a
// table: the baseline x86-64 has no instruction for it, and std::popcount
// there is a call into the compiler's library.
constexpr std::array<std::uint8_t, 256> bitCounts = [] {
  std::array<std::uint8_t, 256> counts{};
  for (std::size_t value = 1; value < counts.size(); ++value) {
    counts[value] = static_cast<std::uint8_t>(counts[value / 2] + (value & 1));
  }
  return counts;
}();

std::size_t bitsIn(unsigned mask) { return std::size_t{bitCounts[mask & 0xFFu]} + bitCounts[(mask >> 8) & 0xFFu]; }
#endif

// Where a slot of `left` characters ends in the line as read: an escaped
// byte is one character as any other, a tab eight. A tab that fits in part
// ends it (cut is the tab, partial the blanks that fit). prepared: the
// bytes the line up to cut prepares to. Looked at sixteen bytes at a time
// where the slot's end is not among them.
struct SlotEnd {
  const char* cut;
  std::size_t prepared;
  std::size_t partial;
};

#if defined(__SSE2__)
// Where in a block of count bytes, whose tabs and escaped bytes are the
// bits given, the slot ends that needs `need` more characters, at most those
// of the block: its ordinary bytes are a character each up to the next tab,
// so only the tabs are stepped through.
SlotEnd endInBlock(const char* at, unsigned count, unsigned tabs, unsigned escapes, std::size_t need,
                   std::size_t prepared) {
  unsigned taken = 0;  // the block's bytes in the slot
  std::size_t partial = 0;
  for (unsigned rest = tabs;; rest &= rest - 1) {
    const unsigned nextTab = rest == 0 ? count : static_cast<unsigned>(std::countr_zero(rest));
    if (nextTab - taken >= need) {
      taken += static_cast<unsigned>(need);
      break;
    }
    need -= nextTab - taken;
    taken = nextTab;
    if (need < tabBlanks) {
      partial = need;
      break;
    }
    need -= tabBlanks;
    ++taken;
    if (need == 0) break;
  }
  const unsigned before = (1u << taken) - 1;
  prepared += taken + (tabBlanks - 1) * bitsIn(tabs & before) + bitsIn(escapes & before);
  return {at + taken, prepared, partial};
}
#endif

SlotEnd slotEnd(const char* from, const char* limit, std::size_t left) {
  std::size_t characters = 0;
  std::size_t prepared = 0;
  const char* at = from;
#if defined(__SSE2__)
  for (; static_cast<std::size_t>(limit - at) >= searchBlockBytes; at += searchBlockBytes) {
    const unsigned tabs = soughtInBlock<tab>(at);
    const unsigned escapes = soughtInBlock<'\\', '(', ')'>(at);
    const std::size_t blockCharacters = searchBlockBytes + (tabBlanks - 1) * bitsIn(tabs);
    if (characters + blockCharacters >= left) {
      return endInBlock(at, searchBlockBytes, tabs, escapes, left - characters, prepared);
    }
    characters += blockCharacters;
    prepared += blockCharacters + bitsIn(escapes);
  }
  const auto rest = static_cast<unsigned>(limit - at);
  if (rest != 0 && limit - from >= static_cast<std::ptrdiff_t>(searchBlockBytes)) {
    // The rest seen through the last block, with the bytes before it
    // shifted out.
    const unsigned shift = static_cast<unsigned>(searchBlockBytes) - rest;
    const unsigned tabs = soughtInBlock<tab>(limit - searchBlockBytes) >> shift;
    const unsigned escapes = soughtInBlock<'\\', '(', ')'>(limit - searchBlockBytes) >> shift;
    const std::size_t restCharacters = rest + (tabBlanks - 1) * bitsIn(tabs);
    if (characters + restCharacters >= left) return endInBlock(at, rest, tabs, escapes, left - characters, prepared);
    return {limit, prepared + restCharacters + bitsIn(escapes), 0};
  }
#endif
  for (; at < limit; ++at) {
    if (*at == tab) {
      if (characters + tabBlanks > left) return {at, prepared, left - characters};
      characters += tabBlanks;
      prepared += tabBlanks;
    } else {
      ++characters;
      prepared += (*at == '\\' || *at == '(' || *at == ')') ? 2 : 1;
    }
    if (characters == left) return {at + 1, prepared, 0};
  }
  return {limit, prepared, 0};
}

// The slot that ends at end: a tab cut in part leaves its other blanks owed.
WrappedSlot endedSlot(const SlotEnd& slot, char* end) {
  if (slot.partial == 0) return {slot.cut, end, 0};
  return {slot.cut + 1, end + slot.partial, static_cast<std::uint32_t>(tabBlanks - slot.partial)};
}

// Whether the first `count` bytes at from, of the end - from there are, are
// tabs: a block at a time where sixteen are there.
bool tabsOnly(const char* from, const char* end, std::size_t count) {
#if defined(__SSE2__)
  for (; count != 0 && end - from >= static_cast<std::ptrdiff_t>(searchBlockBytes);
       from += searchBlockBytes, count -= std::min(count, searchBlockBytes)) {
    const unsigned wanted = count >= searchBlockBytes ? 0xFFFFu : (1u << count) - 1;
    if ((soughtInBlock<tab>(from) & wanted) != wanted) return false;
  }
#else
  (void)end;
#endif
  for (; count != 0; ++from, --count) {
    if (*from != tab) return false;
  }
  return true;
}

// count blanks at out, which has room for sixteen more.
void putBlanks(char* out, std::size_t count) {
#if defined(__SSE2__)
  const __m128i blanks = _mm_set1_epi8(' ');
  for (std::size_t done = 0; done < count; done += searchBlockBytes) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + done), blanks);
  }
#else
  std::memset(out, ' ', count);
#endif
}

}  // namespace

WrappedSlot fittedSlot(const char* from, const PreparedPiece& piece, char* target, std::size_t width) {
  // Longer prepared only through escapes: one character each all the same.
  if (!tabAmong(from, piece.rest)) return {piece.rest, piece.end, 0};
  // The slot is the part of it that the width holds (a tab's blanks that
  // fit are there already).
  const SlotEnd slot = slotEnd(from, piece.rest, width);
  if (slot.cut == piece.rest) return {piece.rest, piece.end, 0};
  return endedSlot(slot, target + slot.prepared);
}

WrappedSlot prepareCutSlot(const char* from, const char* end, char* target, std::size_t width, std::uint32_t owed) {
  const std::size_t blanks = std::min<std::size_t>(owed, width);
  std::memset(target, ' ', tabBlanks);
  char* const out = target + blanks;
  if (blanks == width) return {from, out, static_cast<std::uint32_t>(owed - blanks)};
  const std::size_t left = width - blanks;
  const auto size = static_cast<std::size_t>(end - from);
  // A slot of tabs only (indentation deeper than the width, a table's
  // empty cells): its blanks, without preparing the tabs beyond it.
  const std::size_t fullTabs = left / tabBlanks;
  const std::size_t partial = left % tabBlanks;
  const std::size_t tabsShown = fullTabs + (partial != 0 ? 1 : 0);
  if (tabsShown <= size && tabsOnly(from, end, tabsShown)) {
    putBlanks(out, left);
    if (partial == 0) return {from + fullTabs, out + left, 0};
    return {from + tabsShown, out + left, static_cast<std::uint32_t>(tabBlanks - partial)};
  }
  if (size <= left) {
    const PreparedPiece piece = preparePiece(from, end, out);
    if (static_cast<std::size_t>(piece.end - out) <= left) return {piece.rest, piece.end, 0};
    return fittedSlot(from, piece, out, left);
  }
  // Longer in bytes than the width: the slot holds no more bytes of the
  // line than it has characters left, and exactly that many when none of
  // them is a tab. A form feed before the slot's end ends it there.
  const char* const window = from + left;
  if (!tabAmong(from, window)) {
    const PreparedPiece piece = preparePiece(from, window, out);
    return {piece.rest, piece.end, 0};
  }
  const SlotEnd slot = slotEnd(from, window, left);
  const PreparedPiece piece = preparePiece(from, slot.cut, out);
  if (piece.rest != slot.cut) return {piece.rest, piece.end, 0};
  std::memset(piece.end, ' ', tabBlanks);
  return endedSlot(slot, piece.end);
}

}  // namespace pagewerk
