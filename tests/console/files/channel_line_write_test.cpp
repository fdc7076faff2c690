// A whole line written in one call (putTextLine), or bytes written in place in
// the room a channel lends, give the same bytes and the same failures as
// items written one by one and then endLine.

#include <gtest/gtest.h>

#include <algorithm>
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

// Bytes written in place into the room an output file lends are its bytes as
// if put item by item: the room grows for a large request, the old contents
// of a file go only when the first unit is handed on, and every byte written
// before a request is kept.
TEST(ChannelLineWrite, RoomWrittenInPlaceHoldsTheSameBytesAsItems) {
  TestSession t;
  t.drive.write("OLD.PS", std::string(3000, 'o'));
  openChannel(*t, "OLD.PS", 1, defaultRecordLength, ChannelMode::output);
  Channel::OutputRoom room = outputRoom(*t, 1, nullptr, 100);
  ASSERT_GE(room.bytes.size(), 100u);
  EXPECT_EQ(room.lineEnd, "\r\n");
  std::string expected;
  const auto writeInPlace = [&](const std::string& bytes, std::size_t next) {
    ASSERT_LE(bytes.size(), room.bytes.size());
    std::copy(bytes.begin(), bytes.end(), room.bytes.data());
    expected += bytes;
    room = outputRoom(*t, 1, room.bytes.data() + bytes.size(), next);
    ASSERT_GE(room.bytes.size(), next);
  };
  writeInPlace(std::string(100, 'a'), 300);
  writeInPlace(std::string(300, 'b'), 100);
  EXPECT_EQ(t.drive.read("OLD.PS"), std::string(3000, 'o')) << "replaced before a unit was written";
  writeInPlace(std::string(200, 'c'), 600'000);
  EXPECT_EQ(t.drive.read("OLD.PS"), expected) << "the first unit was not handed on";
  for (int i = 0; i < 20; ++i) writeInPlace(std::string(i == 0 ? 600'000 : 30'000, static_cast<char>('d' + i)), 30'000);
  writeInPlace("", 0);
  putText(*t, 1, "end");
  expected += "end";
  closeChannel(*t, {1});
  EXPECT_EQ(t.drive.read("OLD.PS"), expected);
}

TEST(ChannelLineWrite, OnlyAnOutputFileLendsRoom) {
  TestSession t;
  t.drive.write("IN.TXT", "text\r\n");
  openChannel(*t, "IN.TXT", 1, defaultRecordLength, ChannelMode::input);
  openChannel(*t, "BIN.DAT", 2, defaultRecordLength, ChannelMode::binary);
  EXPECT_TRUE(outputRoom(*t, 1, nullptr, 10).bytes.empty());
  EXPECT_TRUE(outputRoom(*t, 2, nullptr, 10).bytes.empty());
  EXPECT_EQ(failureOf([&] { outputRoom(*t, 3, nullptr, 10); }), failure::badFileNameOrNumber);
  closeChannel(*t, {1, 2});
}

}  // namespace
}  // namespace pagewerk
