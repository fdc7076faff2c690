// Wrapped lines read back off the page by Ghostscript: every character of
// the input is on the paper, in order, and every run of text ends inside
// its column (before the second column's x) and the page's right margin.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ghostscript_pages.hpp"
#include "pages/line_wrapping.hpp"
#include "pages/print_style.hpp"
#include "stream_fixture.hpp"
#include "support/test_session.hpp"

namespace pagewerk {
namespace {

using testing::preset;
using testing::RenderedPage;
using testing::streamOf;

std::string withoutBlanks(const std::string& text) {
  std::string kept;
  for (char c : text) {
    if (c != ' ' && c != '\t' && c != '\f') kept += c;
  }
  return kept;
}

std::string letters(std::size_t count, std::size_t from = 0) {
  std::string text;
  for (std::size_t i = from; i < from + count; ++i) text += static_cast<char>('A' + i % 26);
  return text;
}

// The slots a column holds, as the stream counts them.
int slotsPerColumn(const PrintStyle& style) {
  int slots = 1;
  while (style.firstRowY - slots * style.ySize > style.lastRowY) ++slots;
  return slots;
}

// The lines of the cases, the first long one at a column's last slot: the
// column is filled up to it with short lines.
std::vector<std::string> linesFor(const PrintStyle& style) {
  const std::size_t width = columnWidth(style, false);
  std::vector<std::string> lines(static_cast<std::size_t>(slotsPerColumn(style) - 1), "-");
  for (const std::string& line : {
           letters(width),
           letters(width + 1, 3),
           letters(3 * width, 7),
           letters(width - 5, 11) + "\t(x)\t" + letters(20),
           letters(width + 4, 13) + "\f" + letters(10),
           "a\\b" + letters(2 * width, 17) + "\t",
       }) {
    lines.push_back(line);
  }
  return lines;
}

TEST(GhostscriptWrapping, EveryCharacterIsOnThePageAndInsideItsColumn) {
  const struct {
    const char* what;
    PrintStyle style;
    bool custom;
  } cases[] = {
      {"preset 1", preset(1), false},
      {"preset 2", preset(2), false},
      {"preset 3", preset(3), false},
      {"preset 4", preset(4), false},
      {"preset 5", preset(5), false},
      {"preset 6", preset(6), false},
      {"custom upright", {10, 12, 700, 50, 1, 0}, true},
      {"custom turned", {10, 12, 500, 40, 1, 1}, true},
      {"custom two columns upright", {10, 12, 700, 300, 2, 0}, true},
      {"custom two columns turned", {9, 9, 500, 100, 2, 1}, true},
      {"custom narrower than a tab", {150, 12, 700, 50, 1, 0}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const PrintStyle& style = c.style;
    const bool landscape = style.orientation == 1;
    const bool twoColumns = style.columnCount == 2;
    const std::vector<std::string> lines = linesFor(style);
    testing::TempDir dir;
    const auto pages = testing::renderedPages(dir.write("out.ps", streamOf(style, lines).bytes), landscape);
    std::string input;
    for (const std::string& line : lines) input += withoutBlanks(line);
    std::string shown;
    for (const RenderedPage& page : pages) {
      for (const testing::TextRun& run : page) {
        SCOPED_TRACE(run.text);
        shown += withoutBlanks(run.text);
        const bool second = twoColumns && run.x >= 380;
        EXPECT_EQ(run.x, second ? 380 : 18);
        // A custom style stays inside the 18 points of margin; the turned
        // presets' own widths (103 and 177) reach into it, not past the
        // paper's edge. Ghostscript gives whole points: one of rounding.
        const int edge = landscape ? 770 : 612;
        const int right = c.custom ? edge - 18 : edge;
        EXPECT_LE(run.right, (twoColumns && !second ? 380 : right) + 1);
        EXPECT_GE(run.y, 0);
        EXPECT_LE(run.y, landscape ? 612 : 792);
      }
    }
    EXPECT_EQ(shown, input);
  }
}

// A zero xSize sets every character at the column's x: nothing wraps, and
// every character is there all the same.
TEST(GhostscriptWrapping, AZeroXSizeWritesEveryLineWhole) {
  testing::TempDir dir;
  const std::vector<std::string> lines = {letters(200), letters(90, 5) + "\t" + letters(90, 7)};
  const PrintStyle style{0, 12, 700, 50, 1, 0};
  const auto pages = testing::renderedPages(dir.write("out.ps", streamOf(style, lines).bytes), false);
  ASSERT_EQ(pages.size(), 1u);
  ASSERT_EQ(pages[0].size(), 2u);
  EXPECT_EQ(pages[0][0].text, lines[0]);
  EXPECT_EQ(withoutBlanks(pages[0][1].text), withoutBlanks(lines[1]));
}

// Without wrapping, the same lines run past the edge: the check above is
// one that a stream that does not wrap fails.
TEST(GhostscriptWrapping, LinesThatRunPastTheEdgeAreSeenThere) {
  testing::TempDir dir;
  const std::vector<std::string> lines = {letters(81)};
  const auto pages =
      testing::renderedPages(dir.write("out.ps", streamOf(preset(1), lines, LongLines::run).bytes), false);
  ASSERT_EQ(pages.size(), 1u);
  ASSERT_EQ(pages[0].size(), 1u);
  EXPECT_GT(pages[0][0].right, 612 - 18 + 1);
}

}  // namespace
}  // namespace pagewerk
