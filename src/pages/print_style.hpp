#pragma once
// How text is laid out on a page: font scale, where a column's lines may
// stand, one or two columns, portrait or landscape.

#include <array>
#include <cstdint>

namespace pagewerk {

struct PrintStyle {
  std::int16_t xSize = 0;        // horizontal font scale, points
  std::int16_t ySize = 0;        // vertical font scale and line advance, points
  std::int16_t firstRowY = 0;    // y of a column's first line slot
  std::int16_t lastRowY = 0;     // a column ends when the next slot's y is at or below this
  std::int16_t columnCount = 0;  // exactly 2: two columns; anything else: one
  std::int16_t orientation = 0;  // exactly 1: landscape; anything else: portrait
  bool operator==(const PrintStyle&) const = default;
};

inline constexpr std::array<PrintStyle, 6> stylePresets = {{
    {12, 12, 745, 35, 1, 0},
    {8, 11, 766, 5, 1, 0},
    {7, 7, 730, 34, 1, 0},
    {12, 12, 560, 30, 1, 1},
    {7, 7, 555, 34, 1, 1},
    {7, 7, 555, 34, 2, 1},
}};

}  // namespace pagewerk
