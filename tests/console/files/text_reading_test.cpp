#include "console/files/text_reading.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

namespace pagewerk {
namespace {

// Hands out its bytes at most piece bytes per read, so that lines and line
// ends fall across the reader's fills wherever a test wants them.
class PieceSource final : public ByteSource {
 public:
  PieceSource(std::string bytes, std::size_t piece) : bytes_(std::move(bytes)), piece_(piece) {}
  std::size_t readSome(char* into, std::size_t capacity) override {
    const std::size_t count = std::min({capacity, piece_, bytes_.size() - at_});
    std::copy_n(bytes_.data() + at_, count, into);
    at_ += count;
    return count;
  }

 private:
  std::string bytes_;
  std::size_t piece_;
  std::size_t at_ = 0;
};

// The reading rules one byte at a time, as plainly as they are said: a CR
// ends a line and takes the byte after it when that is a LF, a LF alone ends
// one, a 0 is dropped (and stands between a CR and a LF like any byte), a 26
// ends everything, and bytes left after the last line end make one more line.
std::vector<std::string> linesByTheRules(const std::string& bytes) {
  const std::string readable = bytes.substr(0, std::min(bytes.find('\x1A'), bytes.size()));
  std::vector<std::string> lines;
  std::string line;
  bool open = false;
  for (std::size_t i = 0; i < readable.size(); ++i) {
    const char byte = readable[i];
    open = true;
    if (byte == '\r' || byte == '\n') {
      lines.push_back(line);
      line.clear();
      open = false;
      if (byte == '\r' && i + 1 < readable.size() && readable[i + 1] == '\n') ++i;
    } else if (byte != 0) {
      line += byte;
    }
  }
  if (open) lines.push_back(line);
  return lines;
}

// Everything the reader gives, in runs of up to runSize lines, the parts of
// a long line joined; the largest room the reader used goes in largestRoom.
std::vector<std::string> linesRead(const std::string& bytes, std::size_t piece, std::size_t runSize,
                                   std::size_t* largestRoom = nullptr, ReaderLooks looks = ReaderLooks::widest) {
  PieceSource source(bytes, piece);
  TextReader reader(source, looks);
  std::vector<std::string_view> run(runSize);
  std::string room;
  std::vector<std::string> lines;
  bool goesOn = false;
  while (!reader.atEnd()) {
    const std::size_t count = reader.viewLines(run, room);
    EXPECT_GE(count, 1u);
    EXPECT_LE(count, runSize);
    for (std::size_t i = 0; i < count; ++i) {
      if (i == 0 && goesOn) {
        lines.back().append(run[0]);
      } else {
        lines.emplace_back(run[i]);
      }
    }
    goesOn = reader.lineGoesOn();
    if (goesOn) {
      // A part is alone in its run, as long as a part is, and more follows.
      EXPECT_EQ(count, 1u);
      EXPECT_EQ(run[0].size(), TextReader::linePartSize);
      EXPECT_FALSE(reader.atEnd());
    }
    if (largestRoom != nullptr) *largestRoom = std::max(*largestRoom, room.capacity());
  }
  EXPECT_FALSE(goesOn);
  return lines;
}

// Random texts of the bytes the rules look at, and of the control bytes a
// quick look takes for them at first (2, 8, 16, 18, 24) and those near them,
// with lines of every length around the blocks the reader looks at at once,
// read in pieces of every size from one byte up and in runs of one line up
// to many: the reader gives what the plain rules give, with the widest
// looks the processor has and with the narrow ones.
TEST(TextReading, AgreesWithTheRulesInAnyPiecesAndRuns) {
  std::mt19937 random(7);
  const std::array<char, 16> alphabet = {'a',  'b',  '\r', '\n', '\0', '(',    'x',    ' ',
                                         '\2', '\b', '\t', '\f', '\20', '\22', '\30', '\x9A'};
  for (int round = 0; round < 400; ++round) {
    std::string bytes;
    const std::size_t lines = random() % 40;
    for (std::size_t i = 0; i < lines; ++i) {
      const std::size_t length = random() % 50;
      for (std::size_t j = 0; j < length; ++j) {
        // Mostly plain bytes; rule bytes now and then, in any order.
        bytes += random() % 8 == 0 ? alphabet[random() % alphabet.size()] : static_cast<char>('c' + random() % 20);
      }
      const int end = static_cast<int>(random() % 4);
      bytes += end == 0 ? "\r\n" : end == 1 ? "\r" : end == 2 ? "\n" : "";
    }
    if (random() % 10 == 0) bytes.insert(random() % (bytes.size() + 1), 1, '\x1A');
    SCOPED_TRACE(testing::PrintToString(bytes));
    const std::vector<std::string> expected = linesByTheRules(bytes);
    for (const std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{15}, std::size_t{16},
                                    std::size_t{17}, std::size_t{33}, std::size_t{1} + random() % 100, bytes.size() + 1}) {
      for (const std::size_t run : {std::size_t{1}, std::size_t{3}, std::size_t{1024}}) {
        for (const ReaderLooks looks : {ReaderLooks::widest, ReaderLooks::narrow}) {
          EXPECT_EQ(linesRead(bytes, piece, run, nullptr, looks), expected)
              << "pieces of " << piece << ", runs of " << run << (looks == ReaderLooks::narrow ? ", narrow" : "");
        }
      }
    }
  }
}

// Lines far longer than the read buffer, with NULs in them, line ends of
// every kind right at a part's end or just after it and at the buffer's
// edges, and a file that ends in the middle of one: read in parts, joined
// they are the lines of the rules, and the room never grows past a part.
TEST(TextReading, LongLinesComeInPartsInBoundedRoom) {
  const std::size_t part = TextReader::linePartSize;
  std::string pattern;
  for (std::size_t i = 0; pattern.size() < 3 * TextReader::bufferSize; ++i) {
    pattern += static_cast<char>('a' + i % 26);
  }
  std::string withNuls = pattern;
  for (std::size_t at = 5; at < withNuls.size(); at += 40000) withNuls[at] = '\0';
  const std::vector<std::string> texts = {
      pattern,                                             // one line, no line end
      pattern + "\r\nnext\r\n",                            // a line end after it
      pattern.substr(0, part) + "\r\n" + pattern,          // a line of exactly one part
      pattern.substr(0, part) + "\r" + "\n" + "x",         // CR LF right after a part
      pattern.substr(0, part + 1) + "\n\r",                // one byte past a part
      pattern.substr(0, 2 * part) + "\x1A" + "unread",     // the end mark after two parts
      withNuls + "\r" + withNuls,                          // NULs that are dropped
      pattern.substr(0, part) + std::string(3, '\0') + "\r\n",  // NULs between a part and its end
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.size());
    for (const std::size_t piece : {TextReader::bufferSize, part - 1, std::size_t{4096}}) {
      for (const ReaderLooks looks : {ReaderLooks::widest, ReaderLooks::narrow}) {
        std::size_t largestRoom = 0;
        EXPECT_EQ(linesRead(text, piece, 1024, &largestRoom, looks), linesByTheRules(text)) << "pieces of " << piece;
        EXPECT_LE(largestRoom, 2 * part);
      }
    }
  }
}

}  // namespace
}  // namespace pagewerk
