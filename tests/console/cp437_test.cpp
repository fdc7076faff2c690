// Code page 437 as the screen shows it on a Unicode terminal, as text in a
// transcript, and where only ASCII can be shown.
#include "console/cp437.hpp"

#include <gtest/gtest.h>

#include <set>

namespace pagewerk {
namespace {

TEST(Cp437, GlyphsOfTheCodesTheProgramUses) {
  const struct {
    int code;
    char32_t glyph;
  } cases[] = {
      {0, U' '},   {1, U'☺'},   {2, U'☻'},  {3, U'♥'},   {7, U'•'},   {9, U'○'},   {10, U'◙'},
      {13, U'♪'},  {20, U'¶'},  {26, U'→'}, {27, U'←'},  {31, U'▼'},  {32, U' '},  {65, U'A'},
      {126, U'~'}, {127, U'⌂'}, {128, U'Ç'}, {129, U'ü'}, {176, U'░'}, {179, U'│'}, {196, U'─'},
      {205, U'═'}, {186, U'║'}, {201, U'╔'}, {219, U'█'}, {224, U'α'}, {225, U'ß'}, {254, U'■'},
      {255, U'\u00A0'},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cp437ToUnicode(static_cast<std::uint8_t>(c.code)), c.glyph) << "code " << c.code;
  }
}

// The set's insert returns false as its second value for a glyph met before, so a duplicate is
// reported under the later of the two codes.
TEST(Cp437, EveryCodeHasItsOwnGlyphAndTypingItBackGivesTheCode) {
  std::set<char32_t> seen;
  // Code 0 is left out because it shows a blank just as code 32 does: it would share that glyph
  // and could not come back as 0.
  for (int code = 1; code < 256; ++code) {
    const char32_t glyph = cp437ToUnicode(static_cast<std::uint8_t>(code));
    EXPECT_TRUE(seen.insert(glyph).second) << "code " << code << " shares its glyph";
    const auto back = cp437FromUnicode(glyph);
    // This is an assertion and not an expectation because the next line reads the optional, which
    // is undefined when it is empty.
    ASSERT_TRUE(back.has_value()) << "code " << code;
    EXPECT_EQ(*back, code);
  }
  EXPECT_FALSE(cp437FromUnicode(U'€').has_value());
  EXPECT_FALSE(cp437FromUnicode(0x0100).has_value());
}

// The bytes encode the glyph's code point: 205 is U+2550, whose bits 0010 010101 010000 fill three
// bytes as E2 95 90, while 129 is U+00FC and needs only two.
TEST(Cp437, Utf8OfOneTwoAndThreeByteGlyphs) {
  EXPECT_EQ(cp437ToUtf8('A'), "A");
  EXPECT_EQ(cp437ToUtf8(129), "\xC3\xBC");      // ü
  EXPECT_EQ(cp437ToUtf8(205), "\xE2\x95\x90");  // ═
  EXPECT_EQ(cp437ToUtf8(1), "\xE2\x98\xBA");    // ☺
}

TEST(Cp437, AsciiStandIns) {
  const struct {
    int code;
    char shown;
  } cases[] = {{205, '='}, {196, '-'}, {179, '|'}, {186, '|'}, {201, '+'}, {197, '+'}, {219, '#'},
               {130, 'e'}, {142, 'A'}, {154, 'U'}, {165, 'N'}, {0, ' '},   {65, 'A'},   {255, ' '}};
  for (const auto& c : cases) {
    EXPECT_EQ(cp437ToAscii(static_cast<std::uint8_t>(c.code)), c.shown) << "code " << c.code;
  }
  // The table above samples some codes; this sweep holds all 256, control codes and 127 included,
  // to a printable character from 32 to 126.
  for (int code = 0; code < 256; ++code) {
    const char shown = cp437ToAscii(static_cast<std::uint8_t>(code));
    EXPECT_TRUE(shown >= 32 && shown < 127) << "code " << code;
  }
}

}  // namespace
}  // namespace pagewerk
