#include "pages/text_decoding.hpp"

#include <gtest/gtest.h>
#include <iconv.h>

#include <array>
#include <cerrno>
#include <random>
#include <string>
#include <vector>

#include "pages/decoding_line_source.hpp"
#include "pages/glyph_vector.hpp"
#include "stream_fixture.hpp"

namespace pagewerk {
namespace {

std::string decoded(TextEncoding encoding, const std::string& line) {
  std::string room;
  return std::string(TextDecoder(encoding).decode(line, room));
}

struct Case {
  const char* name;
  std::string line;
  std::string codes;  // in the vector's codes, which are code page 1252's
};

void expectCases(TextEncoding encoding, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decoded(encoding, c.line), c.codes);
  }
}

TEST(TextDecoding, Utf8) {
  expectCases(TextEncoding::utf8, {
      {"Latin-1 letters", "caf\xC3\xA9 na\xC3\xAFve \xC3\x9C", "caf\xE9 na\xEFve \xDC"},
      {"the typographic characters of code page 1252", "\xE2\x82\xAC \xE2\x80\x9Cq\xE2\x80\x9D \xE2\x80\x93 \xC5\x93",
       "\x80 \x93q\x94 \x96 \x9C"},
      {"the last of Latin-1 and the no-break space", "\xC3\xBF\xC2\xA0", "\xFF\xA0"},
      {"box drawing as its stand-ins", "\xE2\x94\x8C\xE2\x94\x80\xE2\x95\x90\xE2\x94\x90\xE2\x94\x82\xE2\x95\x91",
       "+--+||"},
      {"a character the vector lacks, of two, three and four bytes", "\xCE\xB1\xE2\x88\x9E\xF0\x9F\x98\x80", "???"},
      {"a C1 control character", "\xC2\x80", "?"},
      {"control characters other than tab and form feed", "a\x01\x1B\x7F" "b", "a???b"},
      {"tab and form feed stay for the line preparation", "a\tb\fc", "a\tb\fc"},
      {"a truncated sequence: one ? per byte", "\xE2\x82x", "??x"},
      {"a truncated sequence at the end of the line", "ok\xF0\x9F\x98", "ok???"},
      {"a stray continuation byte", "\x80\xBF", "??"},
      {"overlong forms", "\xC0\xAF\xC1\xBF\xE0\x80\xAF\xF0\x80\x80\xAF", "???????????"},
      {"a surrogate", "\xED\xA0\x80", "???"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80\xF5\x80\x80\x80", "????????"},
      {"a bad byte in the middle of a sequence", "\xE2\xC3\xA9", "?\xE9"},
      {"the highest and lowest well-formed edges", "\xED\x9F\xBF\xEE\x80\x80\xF4\x8F\xBF\xBF\xF0\x90\x80\x80",
       "????"},
  });
}

TEST(TextDecoding, Cp437) {
  expectCases(TextEncoding::cp437, {
      {"the accented letters", "\x82 \x81 \xA4 \x9C \x8E \xE1", "\xE9 \xFC \xF1 \xA3 \xC4 \xDF"},
      {"single and double lines", "\xDA\xC4\xBF\xB3\xC9\xCD\xBB\xBA\xC5\xCE", "+-+|+-+|++"},
      {"shades and Greek the vector lacks", "\xB0\xDB\xE0\xE3", "????"},
      {"its last byte, the no-break space", "\xFF", "\xA0"},
      {"its control bytes are control characters here", "\x01\x7F\t", "??\t"},
  });
}

TEST(TextDecoding, Latin1AndCp1252) {
  expectCases(TextEncoding::latin1, {
      {"the upper half in its own places", "Gr\xFC\xDF\x65 \xA9\xBD\xFF", "Gr\xFC\xDF\x65 \xA9\xBD\xFF"},
      {"the C1 control characters", "\x80\x93\x9F", "???"},
  });
  expectCases(TextEncoding::cp1252, {
      {"its own codes", "\x80\x85\x93\x94\x96\x97\x99\x9F\xE9", "\x80\x85\x93\x94\x96\x97\x99\x9F\xE9"},
      {"its five unassigned bytes", "\x81\x8D\x8F\x90\x9D", "?????"},
  });
}

TEST(TextDecoding, PlainLinesAreHandedBackAsTheyAre) {
  for (TextEncoding encoding : {TextEncoding::utf8, TextEncoding::cp437, TextEncoding::latin1, TextEncoding::cp1252}) {
    const TextDecoder decoder(encoding);
    std::string room;
    for (const std::string line : {"", "short", "a line (with) \\ and\ttab and \f form feed, longer than a block"}) {
      const std::string_view codes = decoder.decode(line, room);
      EXPECT_EQ(codes.data(), line.data()) << line;
      EXPECT_EQ(codes.size(), line.size());
    }
  }
  // Bytes read raw are never decoded, whatever they are.
  const std::string raw = "caf\xC3\xA9\x01";
  std::string room;
  EXPECT_EQ(TextDecoder(TextEncoding::bytes).decode(raw, room).data(), raw.data());
}

// A block of sixteen plain bytes must not hide a byte after it, nor one
// before the last block, which is looked at overlapping the one before.
TEST(TextDecoding, ABytePastEveryBlockBoundaryIsDecoded) {
  const TextDecoder decoder(TextEncoding::latin1);
  std::string room;
  for (std::size_t size = 1; size <= 40; ++size) {
    for (std::size_t at = 0; at < size; ++at) {
      std::string line(size, 'x');
      line[at] = '\xE9';
      ASSERT_EQ(decoder.decode(line, room), line) << size << " " << at;
      line[at] = '\x01';
      std::string expected(size, 'x');
      expected[at] = '?';
      ASSERT_EQ(decoder.decode(line, room), expected) << size << " " << at;
    }
  }
}

// Lines of plain runs of every length between characters to decode (whole
// sequences, bad bytes, control bytes), in every encoding: each piece decodes
// as it does alone, and a line is the pieces' codes in order, whatever the
// runs' lengths around the blocks the decoder moves at once; the room holds
// only the line's own size.
TEST(TextDecoding, PlainRunsBetweenCodedCharactersKeepTheirPlaces) {
  const std::vector<std::string> coded = {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xFF", "\x80", "\x01", "\x7F", "\xE9"};
  const std::string plain = "the quick\tbrown fox\fjumps over (a) lazy \\dog ";
  std::mt19937 random(11);
  for (TextEncoding encoding : {TextEncoding::utf8, TextEncoding::cp437, TextEncoding::latin1, TextEncoding::cp1252}) {
    const TextDecoder decoder(encoding);
    for (int round = 0; round < 300; ++round) {
      std::string line;
      std::string expected;
      const std::size_t pieces = random() % 8;
      for (std::size_t i = 0; i < pieces; ++i) {
        const std::size_t run = random() % 3 == 0 ? random() % 40 : random() % 18;
        std::string bytes;
        while (bytes.size() < run) bytes += plain[(bytes.size() + i) % plain.size()];
        line += bytes;
        expected += bytes;
        const std::string& character = coded[random() % coded.size()];
        line += character;
        expected += decoded(encoding, character);
      }
      const std::size_t tail = random() % 20;
      for (std::size_t i = 0; i < tail; ++i) line += plain[i], expected += plain[i];
      std::string room;
      EXPECT_EQ(decoder.decode(line, room), expected) << ::testing::PrintToString(line);
      // Decoded at the end of a room of exactly the line's size.
      std::vector<char> exact(line.size() + 1, '#');
      const std::string_view codes = decoder.decode(line, exact.data());
      EXPECT_EQ(codes, expected);
      EXPECT_EQ(exact.back(), '#');
    }
  }
}

TEST(TextDecoding, TheRoomIsReusedForAShorterLine) {
  const TextDecoder decoder(TextEncoding::utf8);
  std::string room;
  EXPECT_EQ(decoder.decode("\xC3\xA9t\xC3\xA9 long line", room), "\xE9t\xE9 long line");
  EXPECT_EQ(decoder.decode("\xC3\xA0", room), "\xE0");
}

// Each byte of the three single-byte sets against the C library's own
// tables: a character the vector has becomes its code, a box-drawing line a
// line stand-in, any other '?'.
TEST(TextDecoding, SingleByteSetsAgreeWithTheCLibrary) {
  const struct {
    TextEncoding encoding;
    const char* iconvName;
  } sets[] = {{TextEncoding::cp437, "IBM437"}, {TextEncoding::latin1, "ISO-8859-1"}, {TextEncoding::cp1252, "CP1252"}};
  for (const auto& set : sets) {
    SCOPED_TRACE(set.iconvName);
    iconv_t converter = iconv_open("UTF-32LE", set.iconvName);
    ASSERT_NE(converter, reinterpret_cast<iconv_t>(-1));
    for (unsigned byte = 32; byte < 256; ++byte) {
      char in = static_cast<char>(byte);
      char32_t character = 0;
      char* from = &in;
      std::size_t fromLeft = 1;
      char* to = reinterpret_cast<char*>(&character);
      std::size_t toLeft = sizeof character;
      const bool known = iconv(converter, &from, &fromLeft, &to, &toLeft) != static_cast<std::size_t>(-1);
      const auto code = static_cast<std::uint8_t>(decoded(set.encoding, std::string(1, in))[0]);
      SCOPED_TRACE(byte);
      int vectorCode = -1;
      for (int k = 32; known && k < 256; ++k) {
        const auto at = static_cast<std::uint8_t>(k);
        if (glyphDefined(at) && glyphAt(at).character == character) vectorCode = k;
      }
      if (vectorCode >= 0) {
        EXPECT_EQ(code, vectorCode);
      } else if (known && character >= 0x2500 && character <= 0x257F) {
        EXPECT_TRUE(code == '+' || code == '-' || code == '|') << int(code);
      } else {
        EXPECT_EQ(code, '?');
      }
    }
    iconv_close(converter);
  }
}

// Every line of a source, read in the runs it hands out.
std::vector<std::string> linesOf(LineSource& source) {
  std::vector<std::string> lines;
  std::string room;
  std::array<std::string_view, 8> run;
  while (!source.atEnd()) {
    const std::size_t count = source.readLines(run, room);
    for (std::size_t i = 0; i < count; ++i) lines.emplace_back(run[i]);
  }
  return lines;
}

TEST(DecodingLineSource, AByteOrderMarkStartingAUtf8FileIsNoCharacter) {
  const std::string mark = "\xEF\xBB\xBF";
  testing::ScriptedLines lines({mark + "first", mark + "second"});
  DecodingLineSource source(lines, TextEncoding::utf8);
  EXPECT_EQ(linesOf(source), (std::vector<std::string>{"first", "?second"})) << "only the file's start holds the mark";

  testing::ScriptedLines latin({"\xEF\xBB\xBFx"});
  DecodingLineSource latinSource(latin, TextEncoding::latin1);
  EXPECT_EQ(linesOf(latinSource), (std::vector<std::string>{"\xEF\xBB\xBFx"})) << "in Latin-1 the three bytes are letters";
}

// Lines decoded in one run, some needing decoding and some not, keep their
// own bytes: each decoded one has a part of the room of its own.
TEST(DecodingLineSource, EveryLineOfARunKeepsItsDecoding) {
  const std::vector<std::string> raw = {"caf\xC3\xA9", "plain", "\xC3\xBC", "", "na\xC3\xAFve", "x\ty", "\xE2\x82\xAC"};
  testing::ScriptedLines lines(raw);
  DecodingLineSource source(lines, TextEncoding::utf8);
  TextDecoder decoder(TextEncoding::utf8);
  std::vector<std::string> expected;
  for (const std::string& line : raw) {
    std::string room;
    expected.emplace_back(decoder.decode(line, room));
  }
  EXPECT_EQ(linesOf(source), expected);
}

}  // namespace
}  // namespace pagewerk
