// The page stream of a decoded text: the re-encoded Courier defined first,
// then the stream as it is for bytes, its text in the vector's codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "pages/glyph_vector.hpp"
#include "pages/page_stream.hpp"
#include "stream_fixture.hpp"

namespace pagewerk {
namespace {

using testing::numberedLines;
using testing::preset;
using testing::RecordingSink;
using testing::ScriptedLines;

constexpr TextEncoding decodingEncodings[] = {TextEncoding::utf8, TextEncoding::cp437, TextEncoding::latin1,
                                              TextEncoding::cp1252};

RecordingSink decodedStreamOf(const PrintStyle& style, std::vector<std::string> lines, TextEncoding encoding) {
  ScriptedLines input(std::move(lines));
  RecordingSink output;
  writePageStream(style, input, output, encoding);
  EXPECT_TRUE(input.atEnd());
  return output;
}

// The lines before the first prologue line: the font's definition.
std::size_t definitionLength(const std::vector<std::string>& lines) {
  const auto first = std::find_if(lines.begin(), lines.end(),
                                  [](const std::string& line) { return line.starts_with("/Courier-Latin findfont ["); });
  return static_cast<std::size_t>(first - lines.begin());
}

// Plain ASCII text, with the bytes line preparation and the layout act on:
// after the definition, every line is the bytes stream's, but the first,
// which selects the new font.
TEST(ReencodedStream, AfterTheDefinitionTheStreamKeepsItsFormLineForLine) {
  std::vector<std::string> text = numberedLines(70);
  text[3] = "tab\there (parens) back\\slash";
  text[10] = "before\fafter";
  for (int number : {1, 4, 6}) {
    for (TextEncoding encoding : decodingEncodings) {
      SCOPED_TRACE("preset " + std::to_string(number) + ", encoding " + std::to_string(static_cast<int>(encoding)));
      const RecordingSink bytes = testing::streamOf(preset(number), text);
      const RecordingSink decoded = decodedStreamOf(preset(number), text, encoding);
      const std::size_t skip = definitionLength(decoded.lines);
      ASSERT_GT(skip, 0u);
      ASSERT_LT(skip, decoded.lines.size());
      std::vector<std::string> rest(decoded.lines.begin() + static_cast<long>(skip), decoded.lines.end());
      std::vector<std::string> expected = bytes.lines;
      ASSERT_TRUE(expected[0].starts_with("/Courier findfont ["));
      expected[0].replace(0, std::string("/Courier").size(), "/Courier-Latin");
      EXPECT_EQ(rest, expected);
      EXPECT_EQ(decoded.pieces, bytes.pieces);
      EXPECT_EQ(decoded.events.size(), bytes.events.size() + skip);
    }
  }
}

TEST(ReencodedStream, TheBytesStreamDefinesNoFont) {
  const RecordingSink bytes = testing::streamOf(preset(1), {"caf\xC3\xA9"});
  EXPECT_TRUE(bytes.lines[0].starts_with("/Courier findfont ["));
  EXPECT_EQ(bytes.pieces, std::vector<std::string>{"caf\xC3\xA9"}) << "bytes must pass as they are";
}

// Decoding comes first: the escapes and tabs are prepared on the codes, and
// a form feed still cuts the line, whatever character stands beside it.
TEST(ReencodedStream, LinesAreDecodedBeforeTheyArePrepared) {
  const RecordingSink decoded =
      decodedStreamOf(preset(1), {"\xC3\xA9\t(\xE2\x82\xAC)\\", "\xC3\xBC\f\xE2\x80\x93\xE2"}, TextEncoding::utf8);
  EXPECT_EQ(decoded.pieces, (std::vector<std::string>{"\xE9        \\(\x80\\)\\\\", "\xFC", "\x96?"}));
  const std::size_t skip = definitionLength(decoded.lines);
  EXPECT_EQ(decoded.lines[skip + 3], "(\xE9        \\(\x80\\)\\\\) showline ");
  EXPECT_EQ(decoded.lines[skip + 5], " showpage") << "the form feed ended the page";
}

// The definition: short lines, an encoding of exactly 256 entries in the
// order of the vector, and nothing but operators of PostScript level 1.
TEST(ReencodedStream, TheDefinitionIsLevelOneWithAll256Names) {
  const RecordingSink decoded = decodedStreamOf(preset(1), {}, TextEncoding::utf8);
  const std::size_t length = definitionLength(decoded.lines);
  std::string definition;
  for (std::size_t i = 0; i < length; ++i) {
    EXPECT_LE(decoded.lines[i].size(), 255u) << decoded.lines[i];
    definition += decoded.lines[i] + "\n";
  }
  const std::size_t open = definition.find("/Encoding [");
  const std::size_t close = definition.find("] def", open);
  ASSERT_NE(close, std::string::npos);
  std::istringstream entries(definition.substr(open + 11, close - open - 11));
  std::vector<std::string> names;
  for (std::string token; entries >> token;) {
    if (token.front() == '/') {
      names.push_back(token.substr(1));
      continue;
    }
    // A run of undefined codes: "N { /.notdef } repeat".
    std::string brace, name, closing, repeat;
    entries >> brace >> name >> closing >> repeat;
    ASSERT_EQ(brace + name + closing + repeat, "{/.notdef}repeat");
    names.insert(names.end(), static_cast<std::size_t>(std::stoi(token)), ".notdef");
  }
  ASSERT_EQ(names.size(), 256u);
  for (int code = 0; code < 256; ++code) EXPECT_EQ(names[code], glyphAt(static_cast<std::uint8_t>(code)).name) << code;

  const std::set<std::string> levelOne = {"findfont", "dup",    "length", "dict",   "begin", "index",      "ne",
                                          "def",      "pop",    "ifelse", "forall", "repeat", "currentdict", "known",
                                          "not",      "if",     "end",    "exch",   "definefont"};
  const std::set<std::string> fontKeys = {"Encoding", "CharStrings"};
  std::istringstream tokens(definition);
  for (std::string token; tokens >> token;) {
    if (token.front() == '/' || token == "{" || token == "}" || token == "[" || token == "]" ||
        std::all_of(token.begin(), token.end(), ::isdigit)) {
      continue;
    }
    EXPECT_TRUE(levelOne.count(token) || fontKeys.count(token)) << token;
  }
}

}  // namespace
}  // namespace pagewerk
