/*
 * Checks two byte-string builders at the edges of their ranges: repeatChar keeps the low 8 bits of
 * its code, where charString refuses 256.
 */
#include "console/print_item_text.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/failure_of.hpp"

namespace pagewerk {
namespace {

using testing::failureOf;

TEST(PrintItemText, RepeatCharAndCharString) {
  EXPECT_EQ(repeatChar(3, 205), "\xCD\xCD\xCD");
  EXPECT_EQ(repeatChar(0, 205), "");
  EXPECT_EQ(repeatChar(2, 0x141), "AA");  // the low 8 bits
  EXPECT_EQ(failureOf([] { repeatChar(-1, 65); }), 5);
  // Built with an explicit length, since a plain "\0" literal would compare as an empty string.
  EXPECT_EQ(charString(0), std::string(1, '\0'));
  EXPECT_EQ(charString(255), "\xFF");
  EXPECT_EQ(failureOf([] { charString(256); }), 5);
  EXPECT_EQ(failureOf([] { charString(-1); }), 5);
}

}  // namespace
}  // namespace pagewerk
