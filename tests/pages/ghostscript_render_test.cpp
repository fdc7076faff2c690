/*
 * Writes page streams to a scratch file, has Ghostscript run them and reads back runs of text with
 * position and font, so the tests judge what lands on the paper and not the bytes of the stream.
 * render() makes that trip, and expectColumn() compares a stretch of one page's runs with the
 * expected texts, working out each baseline from the style. An empty line leaves no run, so an
 * index into a page counts visible texts, not slots.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ghostscript_pages.hpp"
#include "pages/print_style.hpp"
#include "stream_fixture.hpp"
#include "support/test_session.hpp"

namespace pagewerk {
namespace {

using testing::numberedLines;
using testing::preset;
using testing::RenderedPage;
using testing::streamOf;
using testing::TextRun;

std::vector<RenderedPage> render(const PrintStyle& style, const std::vector<std::string>& lines) {
  // The directory has to last until the pages are read; the runs returned are copies in memory.
  testing::TempDir dir;
  const auto file = dir.write("out.ps", streamOf(style, lines).bytes);
  return testing::renderedPages(file, style.orientation == 1);
}

// The runs of one column, top to bottom, each checked against its slot; every
// page keeps the scaled Courier of the prologue.
void expectColumn(const RenderedPage& page, int x, const PrintStyle& style, const std::vector<std::string>& texts,
                  std::size_t firstRun = 0) {
  // The indexing below is unchecked, so a short page must stop here. ASSERT leaves only this
  // helper; the calling test goes on.
  ASSERT_GE(page.size(), firstRun + texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const TextRun& run = page[firstRun + i];
    SCOPED_TRACE("slot " + std::to_string(i + 1) + ": " + run.text);
    EXPECT_EQ(run.text, texts[i]);
    EXPECT_EQ(run.x, x);
    // From 745 with an advance of 12, the third slot (i = 2) stands at 745 - 24 = 721.
    EXPECT_EQ(run.y, style.firstRowY - static_cast<int>(i) * style.ySize);
    EXPECT_EQ(run.font, "Courier " + std::to_string(style.ySize));
  }
}

std::vector<std::string> slice(const std::vector<std::string>& lines, std::size_t from, std::size_t count) {
  return {lines.begin() + static_cast<long>(from), lines.begin() + static_cast<long>(from + count)};
}

TEST(GhostscriptRender, PresetOneFillsOnePageWithSixtyLines) {
  const auto lines = numberedLines(60);
  const auto pages = render(preset(1), lines);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].size(), 60u);
  expectColumn(pages[0], 18, preset(1), lines);
}

TEST(GhostscriptRender, LineSixtyOneStartsTheSecondPage) {
  const auto lines = numberedLines(61);
  const auto pages = render(preset(1), lines);
  ASSERT_EQ(pages.size(), 2u);
  expectColumn(pages[0], 18, preset(1), slice(lines, 0, 60));
  ASSERT_EQ(pages[1].size(), 1u);
  expectColumn(pages[1], 18, preset(1), {"line 61"});
}

TEST(GhostscriptRender, PresetSixPutsTwoColumnsOnALandscapePage) {
  const auto lines = numberedLines(150);
  const auto pages = render(preset(6), lines);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].size(), 150u);
  expectColumn(pages[0], 18, preset(6), slice(lines, 0, 75));
  // The runs of both columns follow each other in one list, so the second column starts at run 75,
  // but its slots count from the top again.
  expectColumn(pages[0], 380, preset(6), slice(lines, 75, 75), 75);
}

TEST(GhostscriptRender, PresetFourTurnsEveryPage) {
  const auto lines = numberedLines(46);
  const auto pages = render(preset(4), lines);
  ASSERT_EQ(pages.size(), 2u);
  expectColumn(pages[0], 18, preset(4), slice(lines, 0, 45));
  // Positions are turned back for both pages alike, so a second page that was not turned would
  // miss its x and its slot.
  expectColumn(pages[1], 18, preset(4), {"line 46"});
}

TEST(GhostscriptRender, FormFeedsEndColumnsAndPages) {
  // The first form feed ends the column of "a", the second ends the empty column beside it and
  // with it the page, so "b" opens page two.
  const auto twoColumns = render(preset(6), {"a\f\fb", "c"});
  ASSERT_EQ(twoColumns.size(), 2u);
  ASSERT_EQ(twoColumns[0].size(), 1u);  // the second column stays empty
  expectColumn(twoColumns[0], 18, preset(6), {"a"});
  expectColumn(twoColumns[1], 18, preset(6), {"b", "c"});

  // The form feed after "y" ends page two, and the line's own end takes no slot on page three. The
  // lone form feed then ends that page empty, and "last" comes on the fourth.
  const auto oneColumn = render(preset(1), {"first", "x\fy\f", "\f", "last"});
  ASSERT_EQ(oneColumn.size(), 4u);
  expectColumn(oneColumn[0], 18, preset(1), {"first", "x"});
  expectColumn(oneColumn[1], 18, preset(1), {"y"});
  EXPECT_TRUE(oneColumn[2].empty());
  expectColumn(oneColumn[3], 18, preset(1), {"last"});
}

TEST(GhostscriptRender, EscapedBytesShowAsThemselvesAndTabsAsEightBlanks) {
  const auto pages = render(preset(1), {"a\\b (c) \\( ))", "x\ty", "", "after the empty row"});
  ASSERT_EQ(pages.size(), 1u);
  ASSERT_EQ(pages[0].size(), 3u);
  expectColumn(pages[0], 18, preset(1), {"a\\b (c) \\( ))", "x        y"});
  // The empty line left its slot empty: the next text stands one slot lower.
  EXPECT_EQ(pages[0][2].text, "after the empty row");
  // Run 2 is the text of the fourth line, three advances below the first: 745 - 36 = 709.
  EXPECT_EQ(pages[0][2].y, 745 - 3 * 12);
}

// A custom style may hold any 16-bit values: with each field negative the
// stream is still a PostScript program that a printer runs to its end.
TEST(GhostscriptRender, NegativeCustomFieldsStillMakeAValidProgram) {
  struct Case {
    const char* what;
    PrintStyle style;
    std::size_t pages;
  };
  // Page counts for 70 lines. From 745 by 12, slot 60 stands at 37 and the next would be at 25,
  // not above 35, so a second page starts. From -20 down to -500 there are 480 / 12 = 40 slots,
  // again two pages. With an advance of -12 from 100 the position never falls to 50, so the page
  // never fills. In the last case the second slot would be at -755, already not above -5, so each
  // line gets its own page.
  const Case cases[] = {
      {"xSize", {-12, 12, 745, 35, 1, 0}, 2},
      {"ySize: the lines climb until the input ends", {12, -12, 100, 50, 1, 0}, 1},
      {"firstRowY: 40 slots below the paper", {12, 12, -20, -500, 1, 0}, 2},
      {"lastRowY", {12, 12, 745, -30000, 1, 0}, 1},
      {"columnCount: one column", {12, 12, 745, 35, -2, 0}, 2},
      {"orientation: portrait", {12, 12, 745, 35, 1, -1}, 2},
      {"all of them: one slot a page", {-8, -11, -766, -5, -1, -1}, 70},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    const std::string stream = streamOf(c.style, numberedLines(70)).bytes;
    const auto file = dir.write("out.ps", stream);
    // renderedPages() itself expects Ghostscript to end with status 0 and without a message; only
    // the page count is added here. A failure shows the stream up to its first showline.
    EXPECT_EQ(testing::renderedPages(file, false).size(), c.pages) << stream.substr(0, stream.find("showline"));
  }
}

TEST(GhostscriptRender, NegativeLineAdvanceSetsTheTextUpwards) {
  const PrintStyle upwards{12, -12, 100, 50, 1, 0};
  const auto pages = render(upwards, {"first", "second"});
  ASSERT_EQ(pages.size(), 1u);
  ASSERT_EQ(pages[0].size(), 2u);
  EXPECT_EQ(pages[0][0].text, "first");
  EXPECT_EQ(pages[0][1].text, "second");
  // The baselines are set at 100 and then 112; only their order is compared.
  EXPECT_GT(pages[0][1].y, pages[0][0].y);
}

}  // namespace
}  // namespace pagewerk
