#include "console/files/text_reading.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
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

// Whether a line holds a byte that line preparation changes or acts on.
bool holdsChangingByte(std::string_view line) {
  return std::any_of(line.begin(), line.end(), [](char byte) {
    const auto value = static_cast<unsigned char>(byte);
    return value <= 12 || byte == '\\' || byte == '(' || byte == ')';
  });
}

// Everything the reader gives, in runs of up to runSize lines, the parts of
// a long line joined; the largest room the reader used goes in largestRoom,
// and in clean, for each line, 1 when it was said to be clean, 0 when its
// run had bits but not its own, -1 when its run had none. A line said to be
// clean must be.
std::vector<std::string> linesRead(const std::string& bytes, std::size_t piece, std::size_t runSize,
                                   std::size_t* largestRoom = nullptr, ReaderLooks looks = ReaderLooks::widest,
                                   std::vector<int>* clean = nullptr) {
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
    // No bits at all says nothing about the run.
    const std::span<const std::uint64_t> cleanBits = reader.cleanLines();
    if (!cleanBits.empty()) {
      EXPECT_GE(cleanBits.size() * 64, count);
    }
    for (std::size_t i = 0; i < count; ++i) {
      const bool saidClean = !cleanBits.empty() && ((cleanBits[i / 64] >> (i % 64)) & 1) != 0;
      if (saidClean) {
        EXPECT_FALSE(holdsChangingByte(run[i])) << ::testing::PrintToString(std::string(run[i]));
      }
      if (i == 0 && goesOn) {
        lines.back().append(run[0]);
        if (clean != nullptr) clean->back() = 0;
      } else {
        lines.emplace_back(run[i]);
        if (clean != nullptr) clean->push_back(cleanBits.empty() ? -1 : saidClean && !reader.lineGoesOn() ? 1 : 0);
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
  const std::array<char, 18> alphabet = {'a',  'b',  '\r', '\n',  '\0',  '(',    'x',  ' ',  '\2',
                                         '\b', '\t', '\f', '\20', '\22', '\30', '\x9A', ')', '\\'};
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
          std::vector<int> clean;
          EXPECT_EQ(linesRead(bytes, piece, run, nullptr, looks, &clean), expected)
              << "pieces of " << piece << ", runs of " << run << (looks == ReaderLooks::narrow ? ", narrow" : "");
          // Read whole, every line of a run with bits that lies in the
          // buffer (all but one after a byte 0 and the last, which no line
          // end closes) is said to be clean exactly when it is.
          if (piece > bytes.size() && bytes.find('\0') == std::string::npos && clean.size() == expected.size()) {
            for (std::size_t i = 0; i + 1 < expected.size(); ++i) {
              if (clean[i] < 0) continue;
              EXPECT_EQ(clean[i] == 1, !holdsChangingByte(expected[i])) << "line " << i << ", runs of " << run;
            }
            if (run == 1 && expected.size() > 3) {
              EXPECT_GE(clean[2], 0) << "the bits are given from the second run on";
            }
          }
        }
      }
    }
  }
}

// Text where few lines are clean is not looked at for them for a while,
// and clean text after it is again: no line is ever said to be clean that
// is not, and most clean lines after a long stretch of others are found.
TEST(TextReading, CleanLinesAreFoundAgainAfterTextWithFew) {
  std::string bytes;
  for (int i = 0; i < 6000; ++i) bytes += "x = f(y);\r\n";
  for (int i = 0; i < 20000; ++i) bytes += "plain words\r\n";
  for (const ReaderLooks looks : {ReaderLooks::widest, ReaderLooks::narrow}) {
    std::vector<int> clean;
    const std::vector<std::string> lines = linesRead(bytes, bytes.size() + 1, 100, nullptr, looks, &clean);
    ASSERT_EQ(lines.size(), 26000u);
    EXPECT_EQ(std::count(clean.begin(), clean.begin() + 6000, 1), 0);
    EXPECT_GT(std::count(clean.begin() + 6000, clean.end(), 1), 15000);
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
