#include "pages/glyph_vector.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace pagewerk {
namespace {

TEST(GlyphVector, BoxDrawingBecomesLinesAndCorners) {
  const struct {
    char32_t character;
    char code;
  } cases[] = {
      {U'─', '-'}, {U'━', '-'}, {U'═', '-'}, {U'┄', '-'}, {U'╌', '-'}, {U'╴', '-'},
      {U'│', '|'}, {U'┃', '|'}, {U'║', '|'}, {U'┆', '|'}, {U'╎', '|'}, {U'╵', '|'},
      {U'┌', '+'}, {U'┘', '+'}, {U'├', '+'}, {U'┬', '+'}, {U'┼', '+'}, {U'╔', '+'},
      {U'╝', '+'}, {U'╠', '+'}, {U'╬', '+'}, {U'╭', '+'}, {U'╳', '+'}, {U'╿', '|'},
      // Neighbours of the block that are no lines.
      {U'▀', '?'}, {U'█', '?'}, {U'░', '?'}, {U'⓿', '?'},
  };
  for (const auto& c : cases) EXPECT_EQ(glyphCodeFor(c.character), static_cast<std::uint8_t>(c.code)) << int(c.character);
}

TEST(GlyphVector, ControlCharactersAndUnknownOnesAreQuestionMarks) {
  for (char32_t character : {U'\0', U'\t', U'\f', U'\x1B', U'\x7F', U'\x80', U'\x9F', U'α', U'∞', U'\U0001F600',
                             U'\U0010FFFF'}) {
    EXPECT_EQ(glyphCodeFor(character), '?') << int(character);
  }
}

// Each defined code has one character and a name of its own; the only
// names given twice are space and hyphen, which Latin-1's no-break space
// and soft hyphen show with, as ISOLatin1Encoding does.
TEST(GlyphVector, EveryCodeHasItsOwnCharacterAndName) {
  std::set<std::string_view> names;
  int defined = 0;
  for (int code = 0; code < 256; ++code) {
    const Glyph& glyph = glyphAt(static_cast<std::uint8_t>(code));
    SCOPED_TRACE(code);
    if (!glyphDefined(static_cast<std::uint8_t>(code))) {
      EXPECT_EQ(glyph.name, ".notdef");
      continue;
    }
    ++defined;
    EXPECT_EQ(glyphCodeFor(glyph.character), code);
    if (!names.insert(glyph.name).second) {
      EXPECT_TRUE(code == 0xA0 || code == 0xAD) << glyph.name;
    }
  }
  // 95 of ASCII, 96 of Latin-1's upper half, 27 of code page 1252.
  EXPECT_EQ(defined, 95 + 96 + 27);
}

TEST(GlyphVector, TheScreenShowsItsOwnCharacterOrALookAlike) {
  const struct {
    const char* name;
    std::string codes;
    std::string cells;
  } cases[] = {
      {"ASCII as it is", "plain (x) \\", "plain (x) \\"},
      {"letters code page 437 has", "caf\xE9 \xFC\xF1\xA3\xC4\xDF\xFF", "caf\x82 \x81\xA4\x9C\x8E\xE1\x98"},
      {"signs it has", "\xBD\xBC\xB0\xB1\xA0", "\xAB\xAC\xF8\xF1\xFF"},
      {"letters it lacks", "\xC0\xC3\xD8\xF5\xDE", "AAOoP"},
      {"the typographic characters", "\x80\x93q\x94\x91\x92\x96\x97\x85\x99", "E\"q\"''--.T"},
      {"the bullet as the bullet operator, not the bell", "\x95", "\xF9"},
      {"section and paragraph, which it has below 32", "\xA7\xB6", "\x15\x14"},
      {"what looks like nothing", "\xBE\xA4", "?o"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(glyphsOnScreen(c.codes), c.cells);
  }
}

// The screen takes these as line ends, moves, a bell or a clear.
TEST(GlyphVector, NoCodeShowsAsAScreenControl) {
  const std::set<int> controls = {0, 7, 9, 10, 11, 12, 13, 28, 29, 30, 31};
  for (int code = 32; code < 256; ++code) {
    if (!glyphDefined(static_cast<std::uint8_t>(code))) continue;
    const std::string cells = glyphsOnScreen(std::string(1, static_cast<char>(code)));
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(controls.count(static_cast<unsigned char>(cells[0])), 0u) << code;
  }
}

}  // namespace
}  // namespace pagewerk
