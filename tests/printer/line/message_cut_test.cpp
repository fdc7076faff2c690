/*
 * Checks how received bytes are split into a message to show and a rest to keep, or held back
 * until more arrives. No line or clock takes part: the caller's waiting shows up as two patience
 * flags, so each case is one call with fixed bytes.
 */
#include "printer/line/message_cut.hpp"

#include <gtest/gtest.h>

#include <string>

namespace pagewerk {
namespace {

struct CutCase {
  const char* name;
  std::string received;
  // The first flag says that the wait for a closer has run out, the second that the wait for the
  // line end after a closer has. With neither set, an unfinished message is held back.
  CutPatience patience;
  bool cuts;  // false: read on
  // Message and rest are compared just for cases that cut.
  std::string message;
  // The two bytes after the closer belong to neither part: "%%[ a ]%%xyz" gives the message "%%[ a
  // ]%%" and the rest "z".
  std::string rest;
};

TEST(MessageCut, Cases) {
  // A closer counts once an opener stands somewhere in the bytes, even behind it: "a]%%", a line
  // end and "%%[ b" are cut after the first closer. Without an opener everything is one message,
  // unless its end could be the start of an opener. The last case gives its lengths, 10 and 8,
  // because a zero byte would end a plain literal.
  const CutCase cases[] = {
      {"nothing", "", {}, true, "", ""},
      {"one message", "%%[ status: idle ]%%\r\n", {}, true, "%%[ status: idle ]%%", ""},
      {"two messages", "%%[ a ]%%\r\n%%[ b ]%%\r\n", {}, true, "%%[ a ]%%", "%%[ b ]%%\r\n"},
      {"text before the opener", "abc%%[ x ]%%\r\n", {}, true, "abc%%[ x ]%%", ""},
      {"no opener: all of it", "\r\n", {}, true, "\r\n", ""},
      {"a closer alone is plain text", "x ]%%\r\n", {}, true, "x ]%%\r\n", ""},
      {"opener without closer", "%%[ sta", {}, false, "", ""},
      {"closer before the opener ends the message", "a]%%\r\n%%[ b", {}, true, "a]%%", "%%[ b"},
      {"the two bytes after the closer go whatever they are", "%%[ a ]%%xyz", {}, true, "%%[ a ]%%", "z"},
      {"near misses of opener and closer", "%%{ a ]%% %[ b ]%-", {}, true, "%%{ a ]%% %[ b ]%-", ""},
      {"near misses ending in a percent sign: wait", "%%{ a ]%% %[ b ] %", {}, false, "", ""},
      {"closer last: wait for its line end", "%%[ a ]%%", {}, false, "", ""},
      {"closer next to last: wait", "%%[ a ]%%\r", {}, false, "", ""},
      {"line end overdue: cut what is there", "%%[ a ]%%\r", {false, true}, true, "%%[ a ]%%", ""},
      {"line end overdue, nothing after the closer", "%%[ a ]%%", {false, true}, true, "%%[ a ]%%", ""},
      {"closer overdue: everything shown", "%%[ stray\r\n", {true, false}, true, "%%[ stray\r\n", ""},
      {"overdue closer does not matter once it came", "%%[ a ]%%\r\nb", {true, false}, true, "%%[ a ]%%", "b"},
      {"the first byte of an opener at the end: wait", "%", {}, false, "", ""},
      {"the first two bytes of an opener at the end: wait", "%%", {}, false, "", ""},
      {"text, then an opener begun: wait for all of it", "abc%%", {}, false, "", ""},
      {"an opener begun after a whole message", "%%[ a ]%%\r\n%", {}, true, "%%[ a ]%%", "%"},
      {"an opener begun that stays so is shown once overdue", "%%", {true, false}, true, "%%", ""},
      {"three percent signs are an opener begun", "%%%", {}, false, "", ""},
      {"the percent signs of a closer begin nothing", "x ]%%", {}, true, "x ]%%", ""},
      {"nor those of a closer begun", "x ]%", {}, true, "x ]%", ""},
      {"a percent sign after a closer begins an opener", "x ]%%%", {}, false, "", ""},
      {"overlapping marks", "%%[]%%\r\n", {}, true, "%%[]%%", ""},
      {"all bytes pass", std::string("%%[\0\xff]%%\r\n", 10), {}, true, std::string("%%[\0\xff]%%", 8), ""},
  };
  for (const CutCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto cut = cutMessage(c.received, c.patience);
    // Must stop the test on a mismatch, as the lines below read the value.
    ASSERT_EQ(cut.has_value(), c.cuts);
    if (!cut) continue;
    EXPECT_EQ(cut->message, c.message);
    EXPECT_EQ(cut->rest, c.rest);
  }
}

}  // namespace
}  // namespace pagewerk
