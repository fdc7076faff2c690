#include "pages/line_wrapping.hpp"

#include <algorithm>
#include <array>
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
// The set bits of a block's mask of sixteen, counted in a few operations:
// the baseline x86-64 has no instruction for it, and std::popcount there is
// a call into the compiler's library.
std::size_t bitsIn(unsigned mask) {
  mask = mask - ((mask >> 1) & 0x5555u);
  mask = (mask & 0x3333u) + ((mask >> 2) & 0x3333u);
  mask = (mask + (mask >> 4)) & 0x0F0Fu;
  return (mask + (mask >> 8)) & 0x1Fu;
}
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

SlotEnd slotEnd(const char* from, const char* limit, std::size_t left) {
  std::size_t characters = 0;
  std::size_t prepared = 0;
  const char* at = from;
#if defined(__SSE2__)
  for (; static_cast<std::size_t>(limit - at) >= searchBlockBytes; at += searchBlockBytes) {
    const std::size_t tabs = bitsIn(soughtInBlock<tab>(at));
    const std::size_t blockCharacters = searchBlockBytes + (tabBlanks - 1) * tabs;
    if (characters + blockCharacters > left) break;
    characters += blockCharacters;
    prepared += blockCharacters + bitsIn(soughtInBlock<'\\', '(', ')'>(at));
    if (characters == left) return {at + searchBlockBytes, prepared, 0};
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

bool holdsTab(const char* from, const char* end) { return findFirstOf<tab>(from, end) != end; }

// Whether the first `count` bytes at from (all of them the line's) are tabs.
bool tabsOnly(const char* from, std::size_t count) {
#if defined(__SSE2__)
  for (; count >= searchBlockBytes; from += searchBlockBytes, count -= searchBlockBytes) {
    if (soughtInBlock<tab>(from) != 0xFFFFu) return false;
  }
#endif
  for (; count != 0; ++from, --count) {
    if (*from != tab) return false;
  }
  return true;
}

}  // namespace

WrappedSlot fittedSlot(const char* from, const PreparedPiece& piece, char* target, std::size_t width) {
  // Longer prepared only through escapes: one character each all the same.
  if (!holdsTab(from, piece.rest)) return {piece.rest, piece.end, 0};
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
  if (tabsShown <= size && tabsOnly(from, tabsShown)) {
    std::memset(out, ' ', left);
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
  if (!holdsTab(from, window)) {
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
