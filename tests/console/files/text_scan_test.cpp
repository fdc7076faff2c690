#include "console/files/text_scan.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace pagewerk {
namespace {

// The answer one byte at a time, as plainly as it is said: the first byte
// past 127 or 26 decides, and a text with neither may go on.
TextScan scanByTheRule(const std::string& text) {
  for (const char byte : text) {
    if (static_cast<unsigned char>(byte) > 127) return TextScan::beyondAscii;
    if (byte == 26) return TextScan::endMark;
  }
  return TextScan::plain;
}

// Texts of every length around the blocks the scan looks at together, with
// a byte past 127 or a mark (or both, in either order) at every place, seen
// from every start within a block: the scan says what the rule says.
TEST(TextScan, AgreesWithTheRuleWhereverTheBytesFall) {
  const std::string letters = "The quick brown fox\t(jumps)\\ over\r\n";
  for (std::size_t length = 0; length <= 200; ++length) {
    std::string plain;
    while (plain.size() < length) plain += letters[plain.size() % letters.size()];
    for (std::size_t start = 0; start < 17 && start <= length; ++start) {
      for (std::size_t at = start; at < length; at += 1 + at / 40) {
        for (const char high : {'\x80', '\xC3', '\xFF'}) {
          std::string text = plain;
          text[at] = high;
          const std::string seen = text.substr(start);
          EXPECT_EQ(scanText(text.data() + start, text.data() + text.size()), scanByTheRule(seen))
              << "length " << length << ", from " << start << ", byte at " << at;
          // A mark before the byte, after it, and none.
          for (const std::size_t mark : {start + (at - start) / 2, at + 1 + (length - at) / 3}) {
            if (mark >= length || mark == at) continue;
            std::string marked = text;
            marked[mark] = 26;
            EXPECT_EQ(scanText(marked.data() + start, marked.data() + marked.size()), scanByTheRule(marked.substr(start)))
                << "length " << length << ", from " << start << ", byte at " << at << ", mark at " << mark;
          }
        }
      }
      EXPECT_EQ(scanText(plain.data() + start, plain.data() + plain.size()), TextScan::plain) << length;
    }
  }
}

// The rest of an open file, from its offset on, in reads of many blocks:
// a byte past 127 near the end of a long file is found, one after a mark
// is not, and the offset stays where it was.
TEST(TextScan, RestOfFileFromItsOffset) {
  char name[] = "/tmp/text-scan-XXXXXX";
  const int descriptor = ::mkstemp(name);
  ASSERT_GE(descriptor, 0);
  ::unlink(name);
  std::string text(700 * 1024 + 3, 'a');
  text[10] = '\xE9';  // before the offset: not looked at
  const auto write = [&](const std::string& bytes) {
    ASSERT_EQ(::pwrite(descriptor, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
  };
  write(text);
  ASSERT_EQ(::lseek(descriptor, 100, SEEK_SET), 100);
  EXPECT_EQ(scanRestOfFile(descriptor), FileScan::ascii);
  text[text.size() - 2] = '\xE9';
  write(text);
  EXPECT_EQ(scanRestOfFile(descriptor), FileScan::beyondAscii);
  text[text.size() - 300 * 1024] = 26;
  write(text);
  EXPECT_EQ(scanRestOfFile(descriptor), FileScan::ascii);
  EXPECT_EQ(::lseek(descriptor, 0, SEEK_CUR), 100);
  ::close(descriptor);
}

}  // namespace
}  // namespace pagewerk
