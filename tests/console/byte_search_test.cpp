#include "console/byte_search.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace pagewerk {
namespace {

constexpr char sought[] = {'\\', '(', ')', '\t'};

const char* find(const char* from, const char* end) { return findFirstOf<'\\', '(', ')', '\t'>(from, end); }

// Every length around the sixteen-byte blocks, every position of a sought
// byte, and searches that start inside the text: the answer is always the
// first sought byte at or after the start.
TEST(ByteSearch, FindsTheFirstSoughtByteWhereverItStands) {
  for (std::size_t length = 0; length <= 50; ++length) {
    const std::string plain(length, 'x');
    for (std::size_t start = 0; start <= length; ++start) {
      EXPECT_EQ(find(plain.data() + start, plain.data() + length), plain.data() + length)
          << length << " from " << start;
    }
    for (std::size_t at = 0; at < length; ++at) {
      for (char byte : sought) {
        std::string text = plain;
        text[at] = byte;
        if (at + 3 < length) text[at + 3] = '(';
        for (std::size_t start = 0; start <= length; ++start) {
          const char* expected = text.data() + (start <= at ? at : (at + 3 < length && start <= at + 3 ? at + 3 : length));
          ASSERT_EQ(find(text.data() + start, text.data() + length), expected)
              << "length " << length << ", byte at " << at << ", from " << start;
        }
      }
    }
  }
}

TEST(ByteSearch, LooksOnlyForTheGivenBytes) {
  const std::string text = std::string("ab\x00\xFF\x7F cd", 8) + "\r";
  const char* end = text.data() + text.size();
  EXPECT_EQ(findFirstOf<'\r'>(text.data(), end), text.data() + 8);
  EXPECT_EQ((findFirstOf<0, 26>(text.data(), end)), text.data() + 2);
  EXPECT_EQ(findFirstOf<'\xFF'>(text.data(), end), text.data() + 3);
  const std::string longer = std::string(40, 'a') + "\x80";
  EXPECT_EQ(findFirstOf<'\x80'>(longer.data(), longer.data() + longer.size()), longer.data() + 40);
}

}  // namespace
}  // namespace pagewerk
