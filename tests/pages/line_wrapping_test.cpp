// Long lines wrapped at the column's width, through the whole page stream
// (both of its outputs): every slot holds the next width characters of the
// expanded line, whatever escapes and tabs it holds, and the slots a wrapped
// line takes are slots like any other for the ends of columns and pages.
#include "pages/line_wrapping.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pages/print_style.hpp"
#include "stream_fixture.hpp"

namespace pagewerk {
namespace {

using testing::preset;
using testing::shapeOf;
using testing::streamOf;

TEST(LineWrapping, ColumnWidthsOfThePresetsAndOfCustomStyles) {
  const struct {
    PrintStyle style;
    std::size_t first, second;
  } cases[] = {
      {preset(1), 80, 80},
      {preset(2), 120, 120},
      {preset(3), 137, 137},
      {preset(4), 103, 103},
      {preset(5), 177, 177},
      {preset(6), 80, 80},
      // A preset typed in as a custom style is the preset.
      {{12, 12, 745, 35, 1, 0}, 80, 80},
      // Upright: from 18 to 594 points; 0.6 xSize points a character.
      {{10, 12, 700, 50, 1, 0}, 96, 96},
      {{12, 10, 700, 50, 1, 0}, 80, 80},
      {{7, 12, 700, 50, 3, 2}, 137, 137},
      // Turned: from 18 to 752 points.
      {{10, 12, 500, 40, 1, 1}, 122, 122},
      {{12, 12, 500, 40, 1, 1}, 101, 101},
      // Two columns: the first up to x 380, the second from there to the margin.
      {{10, 12, 700, 50, 2, 0}, 60, 35},
      {{9, 9, 500, 40, 2, 1}, 67, 68},
      {{7, 7, 555, 35, 2, 1}, 86, 88},
      // Wide characters: one, or none, which does not wrap.
      {{960, 12, 700, 50, 1, 0}, 1, 1},
      {{400, 10, 100, 75, 2, 0}, 1, unwrapped},
      {{961, 12, 700, 50, 1, 0}, unwrapped, unwrapped},
      {{32767, 12, 700, 50, 1, 0}, unwrapped, unwrapped},
      {{0, 12, 700, 50, 1, 0}, unwrapped, unwrapped},
      {{-12, 12, 700, 50, 1, 0}, unwrapped, unwrapped},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.style.xSize) + " " + std::to_string(c.style.columnCount) + " " +
                 std::to_string(c.style.orientation));
    EXPECT_EQ(columnWidth(c.style, false), c.first);
    EXPECT_EQ(columnWidth(c.style, true), c.second);
  }
}

// The slots of a line by the rule itself: each piece between form feeds
// prepared character by character (an escape and its byte are one, a tab
// eight blanks) and cut every width characters; an empty piece is one empty
// slot, except after the line's last form feed.
std::vector<std::string> modelSlots(const std::string& line, std::size_t width) {
  std::vector<std::vector<std::string>> pieces(1);
  for (char byte : line) {
    if (byte == '\f') {
      pieces.emplace_back();
    } else if (byte == '\t') {
      for (int i = 0; i < 8; ++i) pieces.back().push_back(" ");
    } else if (byte == '\\' || byte == '(' || byte == ')') {
      pieces.back().push_back(std::string("\\") + byte);
    } else {
      pieces.back().push_back(std::string(1, byte));
    }
  }
  std::vector<std::string> slots;
  for (std::size_t p = 0; p < pieces.size(); ++p) {
    const auto& characters = pieces[p];
    if (characters.empty()) {
      if (p == 0 || p + 1 < pieces.size()) slots.emplace_back();
      continue;
    }
    for (std::size_t i = 0; i < characters.size(); ++i) {
      if (i % width == 0) slots.emplace_back();
      slots.back() += characters[i];
    }
  }
  return slots;
}

std::string letters(std::size_t count, std::size_t from = 0) {
  std::string text;
  for (std::size_t i = from; i < from + count; ++i) text += static_cast<char>('a' + i % 26);
  return text;
}

std::vector<std::string> linesFor(std::size_t w) {
  return {
      letters(w),                                      // exactly the width: one slot
      letters(w + 1),                                  // one more: a slot of one
      letters(3 * w),                                  // three slots, none left over
      letters(3 * w + 5),
      letters(w > 3 ? w - 3 : 0) + "\t" + "tail",      // a tab across the width
      letters(w > 2 ? w - 2 : 0) + "\t",               // a tab across the width at the end
      "\t\t" + letters(w) + "\t",                      // tabs at either end
      letters(w + 10) + "\f" + "after",                // a form feed after the width
      letters(w) + "\f" + "next",                      // a form feed just at the width
      letters(w) + "\f",
      std::string(w, '('),                             // escapes longer in bytes, not in characters
      std::string(w + 1, ')'),
      letters(w > 1 ? w - 1 : 0) + "\\(" + letters(4), // the width falls on an escape
      "\\" + std::string(2 * w, '\\'),
      "",
      "\f" + letters(2 * w + 1),
  };
}

TEST(LineWrapping, EverySlotHoldsTheNextWidthCharactersInEveryStyle) {
  const PrintStyle styles[] = {
      preset(1), preset(2), preset(3), preset(4), preset(5), preset(6),
      {10, 12, 700, 50, 1, 0},   // custom upright, 96
      {10, 12, 500, 40, 1, 1},   // custom turned, 122
      {150, 12, 700, 50, 1, 0},  // narrower than a tab, 6
      {960, 12, 700, 50, 1, 0},  // one character a slot
  };
  for (const PrintStyle& style : styles) {
    const std::size_t width = columnWidth(style, false);
    SCOPED_TRACE("width " + std::to_string(width));
    ASSERT_NE(width, unwrapped);
    for (const std::string& line : linesFor(width)) {
      SCOPED_TRACE(line);
      // The next line, of one character, shows where the line's slots end.
      const auto stream = streamOf(style, {line, "."});
      std::vector<std::string> expected = modelSlots(line, width);
      expected.push_back(".");
      EXPECT_EQ(stream.pieces, expected);
    }
  }
}

TEST(LineWrapping, WithoutAWidthOrWhenAskedToRunALineIsWrittenWhole) {
  const std::string line = letters(300) + "\t(x)";
  const std::vector<std::string> whole = {letters(300) + "        \\(x\\)"};
  EXPECT_EQ(streamOf({0, 12, 700, 50, 1, 0}, {line}).pieces, whole);
  EXPECT_EQ(streamOf({-7, 12, 700, 50, 1, 0}, {line}).pieces, whole);
  EXPECT_EQ(streamOf({961, 12, 700, 50, 1, 0}, {line}).pieces, whole);
  for (int number = 1; number <= 6; ++number) {
    SCOPED_TRACE(number);
    EXPECT_EQ(streamOf(preset(number), {line}, LongLines::run).pieces, whole);
  }
}

// Lines that fit (escapes and tabs up to the width included) give the same
// stream byte for byte whether long lines wrap or run.
TEST(LineWrapping, LinesThatFitAreWrittenAsWithoutWrapping) {
  for (int number = 1; number <= 6; ++number) {
    const std::size_t w = columnWidth(preset(number), false);
    SCOPED_TRACE(number);
    const std::vector<std::string> lines = {
        "",           letters(w),      std::string(w, '\\'), letters(w - 8) + "\t", "\t" + letters(w - 16) + "\t",
        letters(w) + "\f" + letters(w), "\f\f",          letters(w / 2) + "()" + letters(w / 2 - 2),
    };
    EXPECT_EQ(streamOf(preset(number), lines).bytes, streamOf(preset(number), lines, LongLines::run).bytes);
  }
}

// A wrapped line's slots are slots of the count: at the last slot of a
// column its rest goes on at the top of the next column or page.
TEST(LineWrapping, TheRestOfALineAtAColumnsEndGoesOnInTheNextColumn) {
  const struct {
    const char* what;
    PrintStyle style;
    std::size_t linesBefore;
    std::string line;
    std::string shape;
    std::vector<std::string> lastPieces;
  } cases[] = {
      {"the last slot of a page", preset(1), 59, letters(170), "P*2 C18 T*60 S C18 T*3 E",
       {"x", letters(80), letters(80, 80), letters(10, 160), "end"}},
      {"the last slot of the first column of two", preset(6), 74, letters(81), "P*2 R C18 T*75 C380 T*2 E",
       {letters(80), letters(1, 80), "end"}},
      {"the last slot of the second column of two", preset(6), 149, letters(161), "P*2 R C18 T*75 C380 T*75 S R C18 T*3 E",
       {letters(80), letters(80, 80), letters(1, 160), "end"}},
      {"a tab cut at the page's end", preset(1), 59, letters(78) + "\tb", "P*2 C18 T*60 S C18 T*2 E",
       {letters(78) + "  ", "      b", "end"}},
      {"a form feed after the width", preset(1), 58, letters(100) + "\fz", "P*2 C18 T*60 S C18 T*2 E",
       {letters(80), letters(20, 80), "z", "end"}},
      {"columns of different widths", {9, 9, 500, 473, 2, 1}, 2, letters(67 + 68 + 5), "P*2 R C18 T*3 C380 T*3 S",
       {letters(67), letters(68, 67), letters(5, 135), "end"}},
      {"a tab cut before a column that does not wrap", {400, 10, 100, 75, 2, 0}, 2, "\tab", "P*2 C18 T*3 C380 T*2 E",
       {" ", "       ab", "end"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> lines(c.linesBefore, "x");
    lines.push_back(c.line);
    lines.push_back("end");
    const auto stream = streamOf(c.style, lines);
    EXPECT_EQ(shapeOf(stream.lines), c.shape);
    ASSERT_GE(stream.pieces.size(), c.lastPieces.size());
    EXPECT_EQ(std::vector<std::string>(stream.pieces.end() - static_cast<long>(c.lastPieces.size()), stream.pieces.end()),
              c.lastPieces);
  }
}

}  // namespace
}  // namespace pagewerk
