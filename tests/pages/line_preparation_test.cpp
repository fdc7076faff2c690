#include "pages/line_preparation.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pagewerk {
namespace {

std::string prepared(const std::string& text) {
  std::string room;
  return std::string(prepareLine(text, room).text);
}

// The step-by-step definitions, one insertion or replacement at a time, that
// the one-pass code must agree with.
std::string escapedByInsertion(std::string text, char ch) {
  for (std::size_t p = text.find(ch); p != std::string::npos; p = p + 2 < text.size() ? text.find(ch, p + 2) : std::string::npos) {
    text.insert(p, 1, '\\');
  }
  return text;
}
std::string widenedByReplacement(std::string text, int count) {
  for (std::size_t p = text.find('\t'); p != std::string::npos; p = text.find('\t')) {
    text.replace(p, 1, std::string(static_cast<std::size_t>(count), ' '));
  }
  return text;
}

TEST(LinePreparation, Cases) {
  struct Case {
    std::string before;
    std::string after;
  };
  const std::vector<Case> cases = {
      {"", ""},
      {"plain text", "plain text"},
      {"a\\b", "a\\\\b"},
      {"\\\\", "\\\\\\\\"},
      {"(x)", "\\(x\\)"},
      {"\\(", "\\\\\\("},
      {"((", "\\(\\("},
      {")(", "\\)\\("},
      {"a\tb", "a        b"},
      {"abcd\te", "abcd        e"},
      {"\t\t", std::string(16, ' ')},
      {"a\fb", "a\fb"},
      {std::string("\0\r\n\xFF\x80", 5), std::string("\0\r\n\xFF\x80", 5)},
      {"\t(\\)\t", "        \\(\\\\\\)        "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    EXPECT_EQ(prepared(c.before), c.after);
  }
}

TEST(LinePreparation, PrepareLineIsTheThreeEscapesThenTheTabs) {
  const std::vector<std::string> lines = {"", "\\", "(\\)", "\\\\((", "a\t\\\t(", std::string(300, '\\') + "\t)",
                                          "x)y(z\\w\tv"};
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    std::string stepwise = line;
    escapeChar(stepwise, "\\");
    escapeChar(stepwise, "(");
    escapeChar(stepwise, ")");
    expandTabs(stepwise, tabWidth);
    EXPECT_EQ(prepared(line), stepwise);
    EXPECT_EQ(stepwise, widenedByReplacement(
                            escapedByInsertion(escapedByInsertion(escapedByInsertion(line, '\\'), '('), ')'), 8));
  }
}

// Lines with more changed bytes than the fill keeps positions for, and the
// form with room of its own, which must give the same bytes whatever the room
// held, and tell the form feeds that preparation leaves in place.
TEST(LinePreparation, LongLinesAndTheAppendingFormAgree) {
  std::vector<std::string> lines = {"", "plain", "(\\t)", "page\fbreak", "\f(\f)"};
  std::string many;
  for (int i = 0; i < 300; ++i) many += (i % 7 == 0) ? "\t" : (i % 3 == 0) ? "(" : (i % 5 == 0) ? "\\" : "ab";
  lines.push_back(many);
  lines.push_back(std::string(100, ')'));
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    const std::string expected = widenedByReplacement(
        escapedByInsertion(escapedByInsertion(escapedByInsertion(line, '\\'), '('), ')'), 8);
    EXPECT_EQ(prepared(line), expected);
    std::string room = "left over from an earlier, longer line";
    const PreparedLine viewed = prepareLine(line, room);
    EXPECT_EQ(viewed.text, expected);
    EXPECT_EQ(viewed.holdsFormFeed, line.find('\f') != std::string::npos);
  }
}

TEST(LinePreparation, EscapeCharTouchesOnlyItsByte) {
  std::string text = "a(b)c\\";
  escapeChar(text, "(");
  EXPECT_EQ(text, "a\\(b)c\\");
  escapeChar(text, "z");
  EXPECT_EQ(text, "a\\(b)c\\");
  std::string backslashes = "\\x\\";
  escapeChar(backslashes, "\\");
  EXPECT_EQ(backslashes, "\\\\x\\\\");
}

TEST(LinePreparation, ExpandTabsUsesTheCountGiven) {
  struct Case {
    std::string before;
    int count;
    std::string after;
  };
  const std::vector<Case> cases = {
      {"a\tb", 0, "ab"},
      {"a\tb", 3, "a   b"},
      {"\t", 1, " "},
      {"no tab", 8, "no tab"},
  };
  for (const Case& c : cases) {
    std::string text = c.before;
    expandTabs(text, c.count);
    EXPECT_EQ(text, c.after) << c.before << " with " << c.count;
  }
}

}  // namespace
}  // namespace pagewerk
