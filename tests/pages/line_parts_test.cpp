// A long line that the source hands out in parts (LineSource::lineGoesOn)
// is written exactly as the same line handed out whole: the text line of a
// slot that reaches a part's end stays open for the next part, wrapped or
// not, with escapes, tabs, form feeds and multibyte characters anywhere
// around the cuts between the parts.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "stream_fixture.hpp"

namespace pagewerk {
namespace {

using testing::preset;
using testing::RecordingSink;
using testing::LendingSink;
using testing::ScriptedLines;

// Hands out each line in parts of partSize bytes (the last part of a line
// may be shorter, never empty), a part always alone in its run, other lines
// in runs of one to four as ScriptedLines does.
class PartedLines final : public LineSource {
 public:
  PartedLines(const std::vector<std::string>& lines, std::size_t partSize) {
    for (const std::string& line : lines) {
      std::size_t at = 0;
      while (line.size() - at > partSize) {
        pieces_.push_back({line.substr(at, partSize), true});
        at += partSize;
      }
      pieces_.push_back({line.substr(at), false});
    }
  }
  bool atEnd() override { return next_ == pieces_.size(); }
  std::size_t readLines(std::span<std::string_view> lines, std::string& room) override {
    if (atEnd()) {
      ADD_FAILURE() << "a line was read at the end of the input";
      return 0;
    }
    const std::size_t most = std::min(lines.size(), 1 + calls_++ % 4);
    std::size_t count = 0;
    goesOn_ = false;
    room = pieces_[next_].text;
    while (count < most && next_ < pieces_.size() && !(count > 0 && pieces_[next_].goesOn)) {
      lines[count] = count == 0 ? std::string_view(room) : std::string_view(pieces_[next_].text);
      goesOn_ = pieces_[next_].goesOn;
      ++count;
      ++next_;
      if (goesOn_) break;
    }
    return count;
  }
  bool lineGoesOn() override { return goesOn_; }

 private:
  struct Piece {
    std::string text;
    bool goesOn;
  };
  std::vector<Piece> pieces_;
  std::size_t next_ = 0;
  std::size_t calls_ = 0;
  bool goesOn_ = false;
};

std::string streamed(LineSource& input, bool lent, const PrintStyle& style, TextEncoding encoding, LongLines longLines) {
  if (lent) {
    LendingSink sink;
    writePageStream(style, input, sink, encoding, longLines);
    return sink.bytes;
  }
  RecordingSink sink;
  writePageStream(style, input, sink, encoding, longLines);
  return sink.bytes;
}

std::vector<std::string> randomLines(std::mt19937& random, const std::string& alphabet) {
  std::vector<std::string> lines;
  const std::size_t count = 1 + random() % 12;
  for (std::size_t i = 0; i < count; ++i) {
    std::string line;
    const std::size_t length = random() % 4 == 0 ? random() % 12 : random() % 700;
    for (std::size_t j = 0; j < length; ++j) {
      line += random() % 6 == 0 ? alphabet[random() % alphabet.size()] : static_cast<char>('a' + random() % 26);
    }
    lines.push_back(line);
  }
  return lines;
}

TEST(LineParts, APartedLineIsWrittenAsTheWholeOne) {
  std::mt19937 random(11);
  // A custom style narrower than any preset, whose columns wrap at 3.
  PrintStyle narrow = preset(6);
  narrow.xSize = 99;
  const std::vector<PrintStyle> styles = {preset(1), preset(2), preset(4), preset(6), narrow};
  for (int round = 0; round < 60; ++round) {
    const std::vector<std::string> lines = randomLines(random, "\\()\t\f ");
    for (const PrintStyle& style : styles) {
      for (const LongLines longLines : {LongLines::wrap, LongLines::run}) {
        for (const std::size_t partSize : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{79},
                                           std::size_t{80}, std::size_t{81}, std::size_t{1} + random() % 300}) {
          for (const bool lent : {false, true}) {
            ScriptedLines whole(lines);
            PartedLines parted(lines, partSize);
            const std::string expected = streamed(whole, lent, style, TextEncoding::bytes, longLines);
            ASSERT_EQ(streamed(parted, lent, style, TextEncoding::bytes, longLines), expected)
                << "parts of " << partSize << (lent ? " in lent room" : " line by line")
                << (longLines == LongLines::wrap ? ", wrapped" : ", run on") << ", round " << round;
            EXPECT_TRUE(parted.atEnd());
          }
        }
      }
    }
  }
}

// Decoded text: a character's bytes may fall in two parts, and the parts
// are joined before decoding.
TEST(LineParts, DecodedCharactersAcrossPartsAreWhole) {
  std::mt19937 random(5);
  for (int round = 0; round < 40; ++round) {
    const std::vector<std::string> lines = randomLines(random, "\xC3\xA9\xE2\x82\xAC(\t");
    for (const std::size_t partSize : {std::size_t{1}, std::size_t{2}, std::size_t{5}, std::size_t{64}}) {
      ScriptedLines whole(lines);
      PartedLines parted(lines, partSize);
      EXPECT_EQ(streamed(parted, true, preset(1), TextEncoding::utf8, LongLines::wrap),
                streamed(whole, true, preset(1), TextEncoding::utf8, LongLines::wrap))
          << "parts of " << partSize;
    }
  }
}

}  // namespace
}  // namespace pagewerk
