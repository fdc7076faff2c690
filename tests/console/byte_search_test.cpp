#include "console/byte_search.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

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

// Every length around the blocks, sought bytes in several patterns (none,
// all, every third, a pair at the edges): every one is found, in order, once.
TEST(ByteSearch, SoughtBytesHandsOutEverySoughtByteInOrder) {
  for (std::size_t length = 0; length <= 50; ++length) {
    for (int pattern = 0; pattern < 4; ++pattern) {
      std::string text(length, 'x');
      std::vector<std::size_t> expected;
      for (std::size_t at = 0; at < length; ++at) {
        const bool chosen = pattern == 1 || (pattern == 2 && at % 3 == 0) || (pattern == 3 && (at == 0 || at + 1 == length));
        if (!chosen) continue;
        text[at] = sought[at % 4];
        expected.push_back(at);
      }
      for (std::size_t start = 0; start <= length; ++start) {
        std::vector<std::size_t> found;
        const char* const end = text.data() + length;
        SoughtBytes<'\\', '(', ')', '\t'> bytes(text.data() + start, end);
        for (const char* at = bytes.next(text.data() + start); at != end; at = bytes.next(at + 1)) {
          found.push_back(static_cast<std::size_t>(at - text.data()));
        }
        std::vector<std::size_t> wanted;
        for (std::size_t at : expected) {
          if (at >= start) wanted.push_back(at);
        }
        ASSERT_EQ(found, wanted) << "length " << length << ", pattern " << pattern << ", from " << start;
      }
    }
  }
}

// A caller that moves on by more than one byte, past whole blocks at times:
// each answer is the first sought byte at or after where it stands.
TEST(ByteSearch, SoughtBytesFollowsACallerThatSkipsAhead) {
  std::string text(200, 'x');
  for (std::size_t at = 0; at < text.size(); at += 1 + at % 11) text[at] = sought[at % 4];
  const char* const end = text.data() + text.size();
  for (std::size_t step = 1; step <= 40; ++step) {
    SoughtBytes<'\\', '(', ')', '\t'> bytes(text.data(), end);
    for (const char* from = text.data(); from < end; from += std::min<std::ptrdiff_t>(step, end - from)) {
      ASSERT_EQ(bytes.next(from), find(from, end)) << "step " << step << ", from " << (from - text.data());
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
