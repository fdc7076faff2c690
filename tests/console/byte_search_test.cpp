#include "console/byte_search.hpp"

#include <gtest/gtest.h>

#include <string>

namespace pagewerk {
namespace {

constexpr SoughtBytes sought = {'\\', '(', ')', '\t'};

// Every length around the sixteen-byte blocks, every position of a sought
// byte, and searches that start inside the text: the answer is always the
// first sought byte at or after the start.
TEST(ByteSearch, FindsTheFirstSoughtByteWhereverItStands) {
  for (std::size_t length = 0; length <= 50; ++length) {
    const std::string plain(length, 'x');
    for (std::size_t start = 0; start <= length; ++start) {
      EXPECT_EQ(findFirstOf(plain.data() + start, plain.data() + length, sought), plain.data() + length)
          << length << " from " << start;
    }
    for (std::size_t at = 0; at < length; ++at) {
      for (char byte : sought) {
        std::string text = plain;
        text[at] = byte;
        if (at + 3 < length) text[at + 3] = '(';
        for (std::size_t start = 0; start <= length; ++start) {
          const char* expected = text.data() + (start <= at ? at : (at + 3 < length && start <= at + 3 ? at + 3 : length));
          ASSERT_EQ(findFirstOf(text.data() + start, text.data() + length, sought), expected)
              << "length " << length << ", byte at " << at << ", from " << start;
        }
      }
    }
  }
}

TEST(ByteSearch, LooksOnlyForTheGivenBytes) {
  const std::string text = std::string("ab\x00\xFF\x7F cd", 8) + "\r";
  const SoughtBytes lineEnd = {'\r', '\r', '\r', '\r'};
  EXPECT_EQ(findFirstOf(text.data(), text.data() + text.size(), lineEnd), text.data() + 8);
  const SoughtBytes zero = {0, 26, 26, 26};
  EXPECT_EQ(findFirstOf(text.data(), text.data() + text.size(), zero), text.data() + 2);
  const SoughtBytes high = {'\xFF', '\xFF', '\xFF', '\xFF'};
  EXPECT_EQ(findFirstOf(text.data(), text.data() + text.size(), high), text.data() + 3);
}

}  // namespace
}  // namespace pagewerk
