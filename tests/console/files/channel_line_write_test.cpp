// A whole line written in one call (putTextLine) gives the same bytes and the
// same failures as its items written one by one and then endLine.

#include <gtest/gtest.h>

#include <string>

#include "console/files/channels.hpp"
#include "console/session.hpp"
#include "support/failure_of.hpp"
#include "support/test_session.hpp"

namespace pagewerk {
namespace {

using testing::failureOf;
using testing::TestSession;

TEST(ChannelLineWrite, GivesTheBytesOfItsItemsAndTheLineEnd) {
  TestSession t;
  t.drive.write("OLD.PS", std::string(3000, 'o'));
  openChannel(*t, "ONE.PS", 1, defaultRecordLength, ChannelMode::output);
  openChannel(*t, "OLD.PS", 2, defaultRecordLength, ChannelMode::output);
  // Lines that cross the first unit and the large host buffer on the way.
  const std::string longItem(70000, 'x');
  std::string expected;
  for (int i = 0; i < 40; ++i) {
    const std::string piece = i % 10 == 9 ? longItem : std::string(static_cast<std::size_t>(i * 7), 'a' + i % 26);
    putTextLine(*t, 1, {"(", piece, "", ") showline "});
    putText(*t, 2, "(");
    putText(*t, 2, piece);
    putText(*t, 2, "");
    putText(*t, 2, ") showline ");
    endLine(*t, 2);
    expected += "(" + piece + ") showline \r\n";
  }
  putTextLine(*t, 1, {});
  endLine(*t, 2);
  expected += "\r\n";
  closeChannel(*t, {1, 2});
  EXPECT_EQ(t.drive.read("ONE.PS"), expected);
  EXPECT_EQ(t.drive.read("OLD.PS"), expected);
}

TEST(ChannelLineWrite, FailsAsItsItemsWould) {
  TestSession t;
  t.drive.write("IN.TXT", "text\r\n");
  openChannel(*t, "IN.TXT", 1, defaultRecordLength, ChannelMode::input);
  EXPECT_EQ(failureOf([&] { putTextLine(*t, 1, {"a"}); }), failure::badFileMode);
  EXPECT_EQ(failureOf([&] { putText(*t, 1, "a"); }), failure::badFileMode);
  EXPECT_EQ(failureOf([&] { putTextLine(*t, 3, {"a"}); }), failure::badFileNameOrNumber);
  EXPECT_EQ(failureOf([&] { putText(*t, 3, "a"); }), failure::badFileNameOrNumber);
  closeChannel(*t, {1});
}

}  // namespace
}  // namespace pagewerk
