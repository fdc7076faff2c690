/*
 * Runs whole inputs through the page stream and checks the PostScript that comes out, either byte
 * by byte or as a compact shape of the pages. A style and the input's lines go to streamOf, whose
 * result shows one run as raw bytes, output lines, text pieces and hook events. The byte checks
 * fix the prologue and single lines, the shapes fix where columns and pages end. Those ends depend
 * on rowY, a 16-bit position that drops by the style's second number after a text line and is then
 * compared with the last row.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pages/print_style.hpp"
#include "stream_fixture.hpp"
#include "worked_example.hpp"

namespace pagewerk {
namespace {

using testing::numberedLines;
using testing::preset;
using testing::shapeOf;
using testing::streamOf;

// The count must not be negative: the cast would turn -1 into the largest size, which a vector
// refuses with an exception.
std::vector<std::string> repeated(int count, const std::string& line) {
  return std::vector<std::string>(static_cast<std::size_t>(count), line);
}

// Head is taken by value, so the insertion grows a copy and the caller's own list stays as it was.
std::vector<std::string> joined(std::vector<std::string> head, const std::vector<std::string>& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

// Both lines fit on one page, so the 195 bytes are the 109 of the prologue and 86 for one column
// start, two text lines and the end.
TEST(PageStream, WorkedExampleByteForByte) {
  // The two lines that the reading rules make of the example's 20 bytes.
  const auto stream = streamOf(preset(1), {"Hello (world)", "a\tb"});
  EXPECT_EQ(stream.bytes, testing::workedOutput);
  EXPECT_EQ(stream.bytes.size(), 195u);
}

// A number that is not negative has a blank in the sign's place: 8 gives "[ 8" but -3 gives "[-3".
// The advance is negated because y grows upwards in PostScript while the next line lies lower, so
// 11 is written as -11 and -5 as 5.
TEST(PageStream, PrologueWritesTheScaleAndTheNegatedAdvance) {
  struct Case {
    PrintStyle style;
    std::string first;
    std::string second;
  };
  const std::vector<Case> cases = {
      {preset(2), "/Courier findfont [ 8 0 0 11 0 0] makefont setfont ",
       "/showline { gsave show grestore 0 -11  rmoveto } def "},
      {{10, 0, 700, 50, 1, 0}, "/Courier findfont [ 10 0 0 0 0 0] makefont setfont ",
       "/showline { gsave show grestore 0  0  rmoveto } def "},
      {{-3, -5, 0, 0, 1, 0}, "/Courier findfont [-3 0 0 -5 0 0] makefont setfont ",
       "/showline { gsave show grestore 0  5  rmoveto } def "},
      // The negation stays inside 16 bits: -(-32768) is -32768 again.
      {{1, -32768, 0, 0, 1, 0}, "/Courier findfont [ 1 0 0 -32768 0 0] makefont setfont ",
       "/showline { gsave show grestore 0 -32768  rmoveto } def "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    const auto stream = streamOf(c.style, {});
    ASSERT_EQ(stream.lines.size(), 2u);
    EXPECT_EQ(stream.lines[0], c.first);
    EXPECT_EQ(stream.lines[1], c.second);
  }
}

// The two lines have 52 and 53 characters, and a line end of two bytes after each makes 109. No
// page was opened, so nothing closes one.
TEST(PageStream, EmptyInputGivesTheProloguesAlone) {
  const auto stream = streamOf(preset(1), {});
  EXPECT_EQ(stream.bytes.size(), 109u);
  EXPECT_EQ(stream.bytes.find('\x04'), std::string::npos);
}

TEST(PageStream, SecondColumnStartsAtX380) {
  const auto stream = streamOf(preset(6), numberedLines(150));
  ASSERT_GT(stream.lines.size(), 79u);
  EXPECT_EQ(stream.lines[2], "0 770 translate -90 rotate");
  EXPECT_EQ(stream.lines[3], " 18   555  moveto ");
  EXPECT_EQ(stream.lines[79], " 380   555  moveto ");
  EXPECT_EQ(stream.lines[80], "(line 76) showline ");
  EXPECT_EQ(stream.lines.back(), " showpage");
}

// Layouts as shapes: P prologue, R page turn, C<x> column start, T text line,
// S page end, E stream end; *n repeats.
TEST(PageStream, LayoutFollowsStyleAndFormFeeds) {
  struct Case {
    const char* what;
    PrintStyle style;
    std::vector<std::string> lines;
    std::string shape;
  };
  // The slot counts follow from the style: a column ends once rowY is at or below the last row.
  // Preset 1 starts at 745 and drops by 12, so 59 slots leave 37, still above 35, and the 60th
  // gives 25. Equality ends it too: 700 - 65 * 10 is just 50. The comparison comes after the text
  // line, so a column holds at least one, even with its last row above the first.
  const std::vector<Case> cases = {
      {"no line at all", preset(1), {}, "P*2"},
      {"one empty line", preset(1), {""}, "P*2 C18 T E"},
      {"a page exactly full", preset(1), numberedLines(60), "P*2 C18 T*60 S"},
      {"one line past a page", preset(1), numberedLines(61), "P*2 C18 T*60 S C18 T E"},
      {"preset 2 slots", preset(2), numberedLines(71), "P*2 C18 T*70 S C18 T E"},
      {"preset 3 slots", preset(3), numberedLines(100), "P*2 C18 T*100 S"},
      {"preset 4 turns every page", preset(4), numberedLines(46), "P*2 R C18 T*45 S R C18 T E"},
      {"preset 5 one column", preset(5), numberedLines(76), "P*2 R C18 T*75 S R C18 T E"},
      {"two full columns", preset(6), numberedLines(150), "P*2 R C18 T*75 C380 T*75 S"},
      {"input ends with the first column", preset(6), numberedLines(75), "P*2 R C18 T*75 C380 E"},
      {"a lone form feed", preset(1), {"\f"}, "P*2 C18 T S"},
      {"form feed after a full page", preset(1), joined(numberedLines(60), {"\fnext"}),
       "P*2 C18 T*60 S C18 T S C18 T E"},
      {"form feeds end columns, then the page", preset(6), {"a\f\fb"}, "P*2 R C18 T C380 T S R C18 T E"},
      {"one page per form feed", preset(1), {"\f\f\f"}, "P*2 C18 T S C18 T S C18 T S"},
      {"text around a form feed", preset(1), {"a\fb", "c"}, "P*2 C18 T S C18 T*2 E"},
      {"empty lines use slots", preset(1), joined(repeated(30, "x"), repeated(30, "")), "P*2 C18 T*60 S"},
      {"custom 65 slots", {10, 10, 700, 50, 1, 0}, numberedLines(66), "P*2 C18 T*65 S C18 T E"},
      {"column count 3 is one column", {7, 7, 555, 34, 3, 1}, numberedLines(76), "P*2 R C18 T*75 S R C18 T E"},
      {"column count 0 is one column", {7, 7, 555, 34, 0, 0}, numberedLines(76), "P*2 C18 T*75 S C18 T E"},
      {"orientation 2 is portrait", {12, 12, 745, 35, 1, 2}, numberedLines(1), "P*2 C18 T E"},
      {"orientation -1 is portrait", {12, 12, 745, 35, 2, -1}, numberedLines(61), "P*2 C18 T*60 C380 T E"},
      {"last row above the first", {10, 10, 50, 700, 1, 0}, numberedLines(3), "P*2 C18 T S C18 T S C18 T S"},
      {"last row equal to the first", {10, 0, 50, 50, 2, 0}, numberedLines(3), "P*2 C18 T C380 T S C18 T C380 E"},
      {"zero advance never ends a column", {10, 0, 700, 50, 1, 0}, numberedLines(500), "P*2 C18 T*500 E"},
      {"zero advance ends at a form feed", {10, 0, 700, 50, 1, 0}, {"a", "b\fc", "d"}, "P*2 C18 T*2 S C18 T*2 E"},
      {"negative advance ignores form feeds", {10, -1, 0, -10, 1, 0}, {"a\fb", "c"}, "P*2 C18 T*3 E"},
      // rowY climbs from 0 to 32767 and wraps to -32768, at or below -10.
      {"negative advance ends when rowY wraps", {10, -1, 0, -10, 1, 0}, repeated(32769, "x"),
       "P*2 C18 T*32768 S C18 T E"},
      // 745 - 30000 * n passes -30000 unseen, wrapping below -32768, until it
      // lands between -32768 and -30000 after the 12th slot.
      {"rowY wraps below -32768", {12, 30000, 745, -30000, 1, 0}, numberedLines(13), "P*2 C18 T*12 S C18 T E"},
      {"rowY wraps above 32767", {12, -30000, 745, 0, 1, 0}, numberedLines(3), "P*2 C18 T*2 S C18 T E"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A second column's start is written as soon as the first column ends, even if no line
    // follows, hence "C380 E" after 75 lines. A new page waits for its first text, so 60 lines in
    // preset 1 end with S and no further start.
    EXPECT_EQ(shapeOf(streamOf(c.style, c.lines).lines), c.shape);
  }
}

TEST(PageStream, PiecesAreWrittenWholeAndPreparedOnce) {
  const std::string longLine(100000, 'x');
  // Running on is needed here, since preset 1 would otherwise cut the long line every 80
  // characters.
  const auto stream = streamOf(preset(1), {longLine, "\\(\t)\fa\\b", "\xE9\x80\r"}, LongLines::run);
  EXPECT_EQ(stream.lines[3], "(" + longLine + ") showline ");
  // The remainder after the form feed is already prepared and is not prepared again.
  EXPECT_EQ(stream.lines[4], "(\\\\\\(        \\)) showline ");
  EXPECT_EQ(stream.lines[5], " showpage");
  EXPECT_EQ(stream.lines[7], "(a\\\\b) showline ");
  EXPECT_EQ(stream.lines[8], "(\xE9\x80\r) showline ");
}

// The last form feed of "a\f" leaves no piece behind it, while the one opening "\fb" follows an
// empty piece that uses a slot. That gives five pieces from four lines.
TEST(PageStream, HooksFollowEveryTextLineAndEveryPageEnd) {
  const auto stream = streamOf(preset(6), {"one", "a\f", "", "\fb"});
  EXPECT_EQ(stream.pieces, (std::vector<std::string>{"one", "a", "", "", "b"}));
  // Every text line is followed by its hook; a page end too, the stream end not.
  std::vector<std::string> expected = {"line", "line", "line", "line", "line", "text", "line", "text",  // page 1, column 1
                                       "line", "line", "text", "line", "text",                        // column 2
                                       "line", "page",                                                 // showpage
                                       "line", "line", "line", "text", "line"};                        // page 2, stream end
  EXPECT_EQ(stream.events, expected);
}

}  // namespace
}  // namespace pagewerk
