#include "pages/line_wrapping.hpp"

#include <algorithm>
#include <array>
#include <cstring>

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
constexpr char backslash = '\\';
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

WrappedSlot prepareSlot(const char* from, const char* end, char* target, std::size_t width, std::uint32_t owed) {
  const std::size_t blanks = std::min<std::size_t>(owed, width);
  std::memset(target, ' ', tabBlanks);
  char* const out = target + blanks;
  if (blanks == width) return {from, out, static_cast<std::uint32_t>(owed - blanks)};
  // Every byte of the line is at least one character, so the slot holds no
  // more bytes of it than it has characters left.
  const std::size_t left = width - blanks;
  const char* const limit = static_cast<std::size_t>(end - from) > left ? from + left : end;
  const PreparedPiece piece = preparePiece(from, limit, out);
  if (static_cast<std::size_t>(piece.end - target) <= width) return {piece.rest, piece.end, 0};

  // Longer in bytes than the width: escapes or tabs. Count its characters
  // (an escape and the byte it escapes are one) up to the width.
  std::size_t characters = blanks;
  char* at = out;
  while (characters < width && at < piece.end) {
    at += *at == backslash ? 2 : 1;
    ++characters;
  }
  if (at >= piece.end) return {piece.rest, piece.end, 0};
  // The cut, in the line as read: the first byte whose characters do not
  // all fit; a tab that fits in part leaves the rest of its blanks owed.
  characters = blanks;
  const char* cut = from;
  for (;; ++cut) {
    const std::size_t size = *cut == tab ? tabBlanks : 1;
    if (characters + size > width) break;
    characters += size;
  }
  if (*cut == tab && characters < width) {
    return {cut + 1, at, static_cast<std::uint32_t>(tabBlanks - (width - characters))};
  }
  return {cut, at, 0};
}

}  // namespace pagewerk
