// Decoded text read back off the page by Ghostscript: the characters that
// went in come back, through every preset, in the printer's own Courier.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/cp437.hpp"
#include "ghostscript_pages.hpp"
#include "pages/glyph_vector.hpp"
#include "pages/page_stream.hpp"
#include "stream_fixture.hpp"
#include "support/test_session.hpp"

namespace pagewerk {
namespace {

using testing::preset;
using testing::RenderedPage;

std::string streamBytes(const PrintStyle& style, std::vector<std::string> lines, TextEncoding encoding) {
  testing::ScriptedLines input(std::move(lines));
  testing::RecordingSink output;
  writePageStream(style, input, output, encoding);
  return output.bytes;
}

std::vector<RenderedPage> render(const std::string& stream, bool landscape, const std::string& prelude = "") {
  testing::TempDir dir;
  return testing::renderedPages(dir.write("out.ps", prelude + stream), landscape);
}

// The text runs of all pages, in order.
std::vector<std::string> runTexts(const std::vector<RenderedPage>& pages) {
  std::vector<std::string> texts;
  for (const RenderedPage& page : pages) {
    for (const testing::TextRun& run : page) texts.push_back(run.text);
  }
  return texts;
}

struct EncodedFile {
  const char* name;
  TextEncoding encoding;
  std::vector<std::string> lines;     // as the file holds them
  std::vector<std::string> readBack;  // as UTF-8
};

const std::vector<EncodedFile> files = {
    {"UTF-8", TextEncoding::utf8,
     {"caf\xC3\xA9 na\xC3\xAFve \xC3\x9Cn\xC3\xAF" "c\xC3\xB6" "d\xC3\xA9 \xE2\x82\xAC \xE2\x80\x9Cquoted\xE2\x80\x9D "
      "\xE2\x80\x93 \xC2\xBD"},
     {"café naïve Ünïcödé € “quoted” – ½"}},
    {"code page 437", TextEncoding::cp437,
     {"\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC2\xC4\xBF", "\xB3\x82 \x81 \xA4 \x9C\xB3(x)\xB3", "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCA\xCD\xBC"},
     {"+-------+-+", "|é ü ñ £|(x)|", "+-------+-+"}},
    {"Latin-1", TextEncoding::latin1,
     {"Gr\xFC\xDF\x65 aus K\xF6ln: 10 \xB0" "C, \xBD \xA3, \xBFqu\xE9? \xAB\xC0\xC9\xCE\xD5\xDC\xBB \xFF \xA9 \xA7 \xE6\xF8\xE5"},
     {"Grüße aus Köln: 10 °C, ½ £, ¿qué? «ÀÉÎÕÜ» ÿ © § æøå"}},
    {"code page 1252", TextEncoding::cp1252,
     {"\x80 \x82 \x83 \x84 \x85 \x86 \x87 \x89 \x8A \x8B \x8C \x8E", "\x91q\x92 \x93qq\x94 \x95 \x96 \x97 \x99 \x9A \x9B \x9C \x9E \x9F"},
     {"€ ‚ ƒ „ … † ‡ ‰ Š ‹ Œ Ž", "‘q’ “qq” • – — ™ š › œ ž Ÿ"}},
};

TEST(GhostscriptEncoding, EachFileReadsBackThroughEveryPreset) {
  for (const EncodedFile& file : files) {
    for (int number = 1; number <= 6; ++number) {
      SCOPED_TRACE(std::string(file.name) + ", preset " + std::to_string(number));
      const PrintStyle style = preset(number);
      const auto pages = render(streamBytes(style, file.lines, file.encoding), style.orientation == 1);
      ASSERT_EQ(pages.size(), 1u);
      EXPECT_EQ(runTexts(pages), file.readBack);
      for (const testing::TextRun& run : pages[0]) {
        EXPECT_EQ(run.font, "Courier " + std::to_string(style.ySize));
        EXPECT_EQ(run.x, 18);
      }
    }
  }
}

// Every character of the vector, from its code page 1252 byte, as Ghostscript
// names it: the glyph names are the ones a reader of the page maps back.
// The no-break space and the soft hyphen show as space and hyphen.
// The line is longer than the style's 137 characters: each code is one
// character of the width, so the rest goes on in the next slot.
TEST(GhostscriptEncoding, EveryCodeOfTheVectorShowsItsCharacter) {
  constexpr std::size_t width = 137;
  std::string line;
  std::vector<std::string> expected(1);
  for (int code = 33; code < 256; ++code) {
    const Glyph& glyph = glyphAt(static_cast<std::uint8_t>(code));
    if (glyph.character == 0 || code == 0xA0 || code == 0xAD) continue;
    if (line.size() == width) expected.emplace_back();
    line += static_cast<char>(code);
    expected.back() += utf8Of(glyph.character);
  }
  ASSERT_EQ(expected.size(), 2u);
  // Escaped and unescaped bytes alike: the line goes through preparation.
  const auto pages = render(streamBytes(preset(3), {line}, TextEncoding::cp1252), false);
  EXPECT_EQ(runTexts(pages), expected);
}

// A printer whose Courier has no euro sign (older ones do not) prints the
// question mark there, not an empty space: here Ghostscript's Courier is
// replaced, before the stream, by a copy without that glyph.
TEST(GhostscriptEncoding, AGlyphTheCourierLacksShowsAsAQuestionMark) {
  const std::string courierWithoutEuro =
      "/Courier findfont dup length dict begin { 1 index /FID ne { def } { pop pop } ifelse } forall\n"
      "/CharStrings CharStrings dup length dict copy dup /Euro undef def\n"
      "currentdict end /Courier exch definefont pop\n";
  const auto pages = render(streamBytes(preset(1), {"10 \xE2\x82\xAC caf\xC3\xA9"}, TextEncoding::utf8), false,
                            courierWithoutEuro);
  EXPECT_EQ(runTexts(pages), std::vector<std::string>{"10 ? café"});
}

}  // namespace
}  // namespace pagewerk
