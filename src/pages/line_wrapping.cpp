#include "pages/line_wrapping.hpp"

#include <algorithm>
#include <bit>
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

std::size_t slotRoom(std::size_t size, std::size_t width) {
  return tabBlanks + preparedRoom(std::min(size, width));
}

namespace {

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
    const auto tabs = static_cast<std::size_t>(std::popcount(soughtInBlock<tab>(at)));
    const std::size_t blockCharacters = searchBlockBytes + (tabBlanks - 1) * tabs;
    if (characters + blockCharacters > left) break;
    characters += blockCharacters;
    prepared += blockCharacters + static_cast<std::size_t>(std::popcount(soughtInBlock<'\\', '(', ')'>(at)));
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

}  // namespace

WrappedSlot prepareSlot(const char* from, const char* end, char* target, std::size_t width, std::uint32_t owed) {
  const std::size_t blanks = std::min<std::size_t>(owed, width);
  std::memset(target, ' ', tabBlanks);
  char* const out = target + blanks;
  if (blanks == width) return {from, out, static_cast<std::uint32_t>(owed - blanks)};
  const std::size_t left = width - blanks;
  const auto size = static_cast<std::size_t>(end - from);
  if (size <= left) {
    // Nearly every line: no longer in bytes than the width, so it fits
    // unless its tabs make it longer, which its prepared size tells at once.
    const PreparedPiece piece = preparePiece(from, end, out);
    if (static_cast<std::size_t>(piece.end - target) <= width) return {piece.rest, piece.end, 0};
    // Longer prepared: the slot is the part of it that the width holds
    // (a tab's blanks that fit are there already).
    const SlotEnd slot = slotEnd(from, piece.rest, left);
    if (slot.cut == piece.rest) return {piece.rest, piece.end, 0};
    return endedSlot(slot, out + slot.prepared);
  }
  // Longer in bytes than the width: the slot holds no more bytes of the
  // line than it has characters left. A form feed before the slot's end
  // ends it there.
  const SlotEnd slot = slotEnd(from, from + left, left);
  const PreparedPiece piece = preparePiece(from, slot.cut, out);
  if (piece.rest != slot.cut) return {piece.rest, piece.end, 0};
  std::memset(piece.end, ' ', tabBlanks);
  return endedSlot(slot, piece.end);
}

}  // namespace pagewerk
