#pragma once
// Long lines wrapped at the column's width: a line longer than its column,
// in characters after tab expansion, goes on in the next line slot, as often
// as it needs, each slot holding the next width characters. The cut may fall
// inside a tab's blanks: the slot then ends with the blanks that fit, and the
// next one starts with the rest, so the expanded line is cut every width
// characters wherever its tabs stand.

#include <cstddef>
#include <cstdint>

#include "console/byte_search.hpp"
#include "pages/line_preparation.hpp"
#include "pages/print_style.hpp"

namespace pagewerk {

// The width of a column that never wraps.
inline constexpr std::size_t unwrapped = SIZE_MAX;

// The characters a line slot of the style's first (or second) column holds:
// a preset's own figure (80, 120, 137, 103, 177, and 80 in each column of
// the sixth), and for any other style the whole Courier characters (each
// 0.6 xSize points wide) from the column's x to the right margin, 18 points
// from the page's right edge (612 points wide upright, 770 turned), or up to
// the second column's x for the first of two. An xSize of zero or less, or a
// width below one character, gives unwrapped.
std::size_t columnWidth(const PrintStyle& style, bool secondColumn);

// What one line slot holds of a line being wrapped.
struct WrappedSlot {
  const char* rest;    // where the line goes on: the form feed that ended the slot, the cut, or the end
  char* end;           // just past the bytes written for the slot
  std::uint32_t owed;  // blanks of a tab cut at the slot's end, which start the next slot
};

// Whether a tab is among the bytes from `from` up to end: sixteen at a
// time, the last ones through the last sixteen of the run.
inline bool tabAmong(const char* from, const char* end) {
#if defined(__SSE2__)
  if (end - from >= static_cast<std::ptrdiff_t>(searchBlockBytes)) {
    for (; end - from > static_cast<std::ptrdiff_t>(searchBlockBytes); from += searchBlockBytes) {
      if (soughtInBlock<'\t'>(from) != 0) return true;
    }
    return soughtInBlock<'\t'>(end - searchBlockBytes) != 0;
  }
#endif
  for (; from != end; ++from) {
    if (*from == '\t') return true;
  }
  return false;
}

// Whether the line from `from` (not empty) starts with two tabs: it may be
// indentation deeper than the width, which prepareCutSlot writes as its
// slots' blanks without preparing the tabs beyond each slot. Any other
// line may be prepared whole first and cut afterwards.
inline bool tabsFirst(const char* from, const char* end) {
  return from[0] == '\t' && end - from > 1 && from[1] == '\t';
}

// The room prepareSlot may write for size bytes of line.
inline std::size_t slotRoom(std::size_t size, std::size_t width) {
  return static_cast<std::size_t>(tabWidth) + preparedRoom(size < width ? size : width);
}

// The slot of a line whose piece was prepared whole at target (piece) but
// came out longer than width: it fits all the same unless it holds a tab,
// since every other byte shows as one character.
WrappedSlot fittedSlot(const char* from, const PreparedPiece& piece, char* target, std::size_t width);
// prepareSlot for a slot that starts with owed blanks or two tabs, or whose
// piece is longer in bytes than width.
WrappedSlot prepareCutSlot(const char* from, const char* end, char* target, std::size_t width, std::uint32_t owed);

// The prepared text of one slot of width characters at target: first the
// owed blanks, then the line from `from` up to the first form feed, end, or
// the width, prepared (line_preparation.hpp). target has slotRoom(end -
// from, width) bytes and does not overlap the line. Inline, since nearly
// every slot is a piece that fits, which costs its preparation and one
// comparison. A piece that starts with tabs may be a run of them that the
// width cuts: it is not prepared whole first.
inline WrappedSlot prepareSlot(const char* from, const char* end, char* target, std::size_t width,
                               std::uint32_t owed) {
  const auto size = static_cast<std::size_t>(end - from);
  if (owed != 0 || size > width || (size != 0 && tabsFirst(from, end))) {
    return prepareCutSlot(from, end, target, width, owed);
  }
  const PreparedPiece piece = preparePiece(from, end, target);
  if (static_cast<std::size_t>(piece.end - target) <= width) return {piece.rest, piece.end, 0};
  return fittedSlot(from, piece, target, width);
}

}  // namespace pagewerk
