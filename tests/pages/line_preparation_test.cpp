#include "pages/line_preparation.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace pagewerk {
namespace {

// The whole line prepared piece by piece, as the page stream prepares the
// pieces between its form feeds, into room that first holds other bytes.
std::string prepared(const std::string& text) {
  std::string room(preparedRoom(text.size()), '\xEE');
  const char* from = text.data();
  const char* const end = from + text.size();
  char* to = room.data();
  for (;;) {
    const PreparedPiece piece = preparePiece(from, end, to);
    to = piece.end;
    if (piece.rest == end) break;
    EXPECT_EQ(*piece.rest, '\f');
    *to++ = '\f';
    from = piece.rest + 1;
  }
  room.resize(static_cast<std::size_t>(to - room.data()));
  return room;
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

// Every length around the blocks of the fill, with the bytes that change in
// every position and in runs, and pieces that stop at a form feed: the
// pieces agree with the definition, and a piece ends at its form feed.
TEST(LinePreparation, AgreesAtEveryLengthAndPosition) {
  std::vector<std::string> lines = {"", "plain", "(\\t)", "page\fbreak", "\f(\f)", std::string(100, ')')};
  std::string many;
  for (int i = 0; i < 300; ++i) many += (i % 7 == 0) ? "\t" : (i % 3 == 0) ? "(" : (i % 5 == 0) ? "\\" : "ab";
  lines.push_back(many);
  for (std::size_t length = 1; length <= 40; ++length) {
    for (std::size_t at = 0; at < length; ++at) {
      for (const char byte : {'\\', '(', ')', '\t', '\f'}) {
        std::string line(length, 'x');
        line[at] = byte;
        lines.push_back(line);
        if (at + 2 < length) line[length - 1] = '\t';
        lines.push_back(line);
      }
    }
  }
  // Runs of one byte to change, long enough to fill whole blocks, with one
  // other byte (a plain one, another to change, a form feed) anywhere in them.
  for (const char run : {'\\', '(', ')', '\t'}) {
    for (std::size_t length = 14; length <= 50; ++length) {
      lines.emplace_back(length, run);
      for (std::size_t at = 0; at < length; ++at) {
        for (const char other : {'x', '\t', '(', '\f', '\\'}) {
          std::string line(length, run);
          line[at] = other;
          lines.push_back(line);
        }
      }
    }
  }
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    EXPECT_EQ(prepared(line), widenedByReplacement(escapedByInsertion(escapedByInsertion(escapedByInsertion(line, '\\'), '('), ')'), 8));
    const char* const feed = std::find(line.data(), line.data() + line.size(), '\f');
    std::string room(preparedRoom(line.size()), '\xEE');
    EXPECT_EQ(preparePiece(line.data(), line.data() + line.size(), room.data()).rest, feed);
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
