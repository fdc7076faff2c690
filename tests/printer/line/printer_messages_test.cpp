/*
 * Checks how the printer's replies travel from the receive buffer to the message window, during a
 * job and after it. Chunks of bytes are scheduled at set times, the call under test reads and
 * splits them while the test clock runs, and the window rows and the time of return are compared.
 * The first tests cover showPrinterMessages, which returns once nothing received is left unshown;
 * the last covers watchMessagesAfterJob, which keeps listening until the line falls quiet.
 */
#include "printer/line/printer_messages.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "console/screen/screen_output.hpp"
#include "console/session.hpp"
#include "printer/printer_fixture.hpp"

namespace pagewerk {
namespace {

using testing::PrinterFixture;

// Bytes that arrive together, at a time counted from the start of the test.
struct Chunk {
  long long atMs;
  std::string bytes;
};

struct MonitorCase {
  const char* name;
  std::vector<Chunk> received;
  // The message window after the call, from its first non-empty row down to
  // row 23 (row 24 is left blank by the last line end).
  std::vector<std::string> shown;
  // Tells which wait ended the call: the time of the last chunk if the message was complete,
  // otherwise the patience that ran out.
  long long returnsAtMs;
};

// Rows 13 to 23 of the message window, from the first non-empty one.
std::vector<std::string> messageRows(const testing::TestTerminal& terminal) {
  std::vector<std::string> rows;
  // Stops before the window's bottom row, 24, which the last line end leaves blank.
  for (int row = messageWindowTop; row < messageWindowBottom; ++row) {
    // Skips blank rows above the first text only. Later ones are kept, because a message can
    // contain line ends: "x" with 13 10 shows as "x" and two empty rows.
    if (rows.empty() && terminal.row(row).empty()) continue;
    rows.push_back(terminal.row(row));
  }
  return rows;
}

TEST(ShowPrinterMessages, ReceivedChunksAndTheLinesShown) {
  const std::string trickle = "%%[ trickle";
  // One byte a second keeps the line from ever being quiet long enough, so the total wait has to
  // end the call. The 30 dots expected are those of 1000 to 30000 ms; the later ones arrive after
  // the return.
  std::vector<Chunk> slowTrickle = {{0, trickle}};
  for (long long ms = 1000; ms <= 40000; ms += 1000) slowTrickle.push_back({ms, "."});

  // In the wrapping case the opener and its blank take 4 of the 80 columns, leaving room for 76 of
  // the 80 letters; the other 4 start the next row together with the closer.
  const MonitorCase cases[] = {
      {"one message with its line end", {{0, "%%[ status: idle ]%%\r\n"}}, {"%%[ status: idle ]%%"}, 0},
      {"two messages together, in order",
       {{0, "%%[ a ]%%\r\n%%[ b ]%%\r\n"}},
       {"%%[ a ]%%", "%%[ b ]%%"},
       0},
      {"a message split across two reads is joined",
       {{0, "%%[ status: bu"}, {300, "sy ]%%\r\n"}},
       {"%%[ status: busy ]%%"},
       300},
      {"a message, then the start of the next one",
       {{0, "%%[ a ]%%\r\n%%[ b"}, {500, " ]%%\r\n"}},
       {"%%[ a ]%%", "%%[ b ]%%"},
       500},
      {"text before an opener shares its line", {{0, "abc%%[ x ]%%\r\n"}}, {"abc%%[ x ]%%"}, 0},
      {"an opener cut after its first byte is one message",
       {{0, "%"}, {40, "%[ status: idle ]%%\r\n"}},
       {"%%[ status: idle ]%%"},
       40},
      {"an opener cut after its second byte is one message",
       {{0, "%%[ a ]%%\r\n%%"}, {40, "[ Error: undefined ]%%\r\n"}},
       {"%%[ a ]%%", "%%[ Error: undefined ]%%"},
       40},
      {"a percent sign that begins nothing is shown after the quiet time", {{0, "100%"}}, {"100%"},
       closerQuietPatience.count()},
      // Both bytes are line ends on the screen, and the line end follows.
      {"a lone carriage return and line feed", {{0, "x\r\n"}}, {"x", "", ""}, 0},
      {"a closer without an opener is plain text", {{0, "x ]%%"}}, {"x ]%%"}, 0},
      {"a closer that arrived last waits for its line end",
       {{0, "%%[ a ]%%"}, {100, "\r\n"}},
       {"%%[ a ]%%"},
       100},
      {"a line end that never comes", {{0, "%%[ a ]%%"}}, {"%%[ a ]%%"}, lineEndPatience.count()},
      {"a stray opener is shown after the quiet time",
       {{0, "%%[ stray"}},
       {"%%[ stray"},
       closerQuietPatience.count()},
      {"an opener that never closes is shown after the total wait",
       slowTrickle,
       {trickle + std::string(30, '.')},
       closerTotalPatience.count()},
      {"a message longer than a row wraps",
       {{0, "%%[ " + std::string(80, 'w') + " ]%%\r\n"}},
       {"%%[ " + std::string(76, 'w'), std::string(4, 'w') + " ]%%"},
       0},
  };
  for (const MonitorCase& c : cases) {
    SCOPED_TRACE(c.name);
    PrinterFixture f;
    f.openLine();
    // Scheduled before the call, which blocks and moves the clock on by its own waiting.
    for (const Chunk& chunk : c.received) f.line.receiveAt(chunk.atMs, chunk.bytes);
    showPrinterMessages(*f.t);
    EXPECT_EQ(messageRows(f.t.terminal), c.shown);
    EXPECT_EQ(f.t.clock.elapsedMs(), c.returnsAtMs);
    EXPECT_EQ(f.t->screen.windowTop(), messageWindowTop);
    EXPECT_EQ(f.t->screen.windowBottom(), messageWindowBottom);
    EXPECT_EQ(f.t->screen.cursorRow(), 24);
    EXPECT_EQ(f.t->screen.cursorColumn(), 1);
    // Nothing may stay behind unread, not even the two bytes after a closer.
    EXPECT_TRUE(atEnd(*f.t, 2));
    closeChannel(*f.t, {2});
  }
}

TEST(ShowPrinterMessages, NothingReceivedLeavesScreenAndWindowAlone) {
  PrinterFixture f;
  f.openLine();
  setTextWindow(*f.t, 3, 11);
  locate(*f.t, 7, 1);
  putText(*f.t, "echo");
  // Comparing the count catches a needless redraw too, which the unchanged rows would not show.
  const int presents = f.t.terminal.presentCount();
  showPrinterMessages(*f.t);
  EXPECT_EQ(f.t.terminal.presentCount(), presents);
  EXPECT_EQ(f.t->screen.windowTop(), 3);
  EXPECT_EQ(f.t->screen.windowBottom(), 11);
  EXPECT_EQ(f.t->screen.cursorRow(), 7);
  EXPECT_EQ(f.t->screen.cursorColumn(), 5);
  EXPECT_EQ(f.t.clock.elapsedMs(), 0);
  closeChannel(*f.t, {2});
}

TEST(ShowPrinterMessages, OlderMessagesScrollUpAndOffTheWindow) {
  PrinterFixture f;
  f.openLine();
  setTextWindow(*f.t, 3, 11);
  locate(*f.t, 11, 1);
  putText(*f.t, "progress");
  // Rows 13 to 23 hold 11 messages, so of 13 the first two scroll away and the third stands at the
  // top.
  for (int n = 1; n <= 13; ++n) {
    f.line.receive("%%[ " + std::to_string(n) + " ]%%\r\n");
    showPrinterMessages(*f.t);
  }
  EXPECT_EQ(f.t.terminal.row(13), "%%[ 3 ]%%");
  EXPECT_EQ(f.t.terminal.row(23), "%%[ 13 ]%%");
  EXPECT_EQ(f.t.terminal.row(24), "");
  // Rows outside the message window stay as they were.
  EXPECT_EQ(f.t.terminal.row(11), "progress");
  closeChannel(*f.t, {2});
}

TEST(ShowPrinterMessages, LostRepliesEndTheCallWith69) {
  PrinterFixture f;
  f.openLine();
  // 88 bytes more than the buffer holds, so part of the replies is lost before the call reads any.
  f.line.receive(std::string(600, 'x'));
  try {
    showPrinterMessages(*f.t);
    FAIL() << "the loss went unnoticed";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.number(), failure::bufferOverflow);
  }
  closeChannel(*f.t, {2});
}

}  // namespace
}  // namespace pagewerk

namespace pagewerk {
namespace {

// The look after a job: what the printer says about it once its last byte
// has left is shown until the line has been quiet for half a second, and the
// look ends after two seconds however much it still says.
struct AfterJobCase {
  const char* name;
  bool lineHeldFor1s;  // the job's last bytes leave only after a second
  std::vector<Chunk> received;
  std::vector<std::string> shown;
  // Half a second after the last message shown, or after the last byte sent if none came, but 2000
  // at most.
  long long returnsAtMs;
};

TEST(PrinterMessages, AfterTheJobTheLookGoesOnUntilTheLineIsQuiet) {
  const std::string idle = "%%[ status: idle ]%%\r\n";
  const std::string busy = "%%[ status: busy ]%%\r\n";
  // Worked times: an answer at 400 returns at 900, and answers at 300 and 700 return at 1200. With
  // the job's end held until 1000, an answer at 1400 is still in time and the look ends at 1900.
  // In the last case the message of 1800 would extend it to 2300, but it stops at 2000 and the one
  // due at 2100 is not shown.
  const AfterJobCase cases[] = {
      {"an answer 400 ms after the last byte", false, {{400, idle}}, {"%%[ status: idle ]%%"}, 900},
      {"two answers, each within the quiet time of the last",
       false,
       {{300, busy}, {700, idle}},
       {"%%[ status: busy ]%%", "%%[ status: idle ]%%"},
       1200},
      {"an answer after the quiet time is left for later", false, {{600, idle}}, {}, 500},
      {"quiet counts from the moment the last byte left", true, {{1400, idle}}, {"%%[ status: idle ]%%"}, 1900},
      {"a printer that never stops talking: two seconds at most",
       false,
       {{300, busy}, {600, busy}, {900, busy}, {1200, busy}, {1500, busy}, {1800, busy}, {2100, idle}},
       {"%%[ status: busy ]%%", "%%[ status: busy ]%%", "%%[ status: busy ]%%", "%%[ status: busy ]%%",
        "%%[ status: busy ]%%", "%%[ status: busy ]%%"},
       2000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PrinterFixture f;
    f.openLine();
    if (c.lineHeldFor1s) {
      // Keeps the job's text in the queue, so the call starts with bytes still to leave and must
      // not count its quiet time yet.
      f.line.setTaking(false);
      putText(*f.t, 2, "the job's last bytes");
      f.line.at(1000, [](testing::MemoryLine& line) { line.setTaking(true); });
    }
    for (const auto& chunk : c.received) f.line.receiveAt(chunk.atMs, chunk.bytes);
    // Passes each message on to the message window, so the rows can be read back as in the tests
    // above. It holds the session by reference and must not outlive the fixture.
    struct Window final : MessageReceiver {
      Session& session;
      explicit Window(Session& s) : session(s) {}
      void messageReceived(std::string_view message) override { showPrinterMessage(session, message); }
    } window(*f.t);
    watchMessagesAfterJob(*f.t, window);
    EXPECT_EQ(messageRows(f.t.terminal), c.shown);
    // Allows 15 ms either way, where the tests of showPrinterMessages expect the exact time.
    EXPECT_NEAR(f.t.clock.elapsedMs(), c.returnsAtMs, 15);
    closeChannel(*f.t, {2});
  }
}

}  // namespace
}  // namespace pagewerk
