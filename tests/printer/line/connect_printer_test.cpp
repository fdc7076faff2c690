/*
 * Runs connectPrinter against a test line, clock and terminal and checks how it ends: connected,
 * given up at a question, or broken off by an exception. The calls block, so each test sets the
 * modem lines and schedules keys and line changes beforehand, then reads the outcome from the out
 * parameter, the screen rows, the clock, the count of opens and channel 2. A test that ends up
 * connected goes on to close channel 2, or to let the fatal report do so.
 */
#include "printer/line/connect_printer.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "console/session.hpp"
#include "printer/printer_fixture.hpp"
#include "shell/fatal_report.hpp"

namespace pagewerk {
namespace {

using testing::PrinterFixture;

// The trailing blank matters: rows read back lose theirs, so a row holding the bare prompt is one
// character shorter than this, while prompt plus answer keeps the blank in between.
const std::string retryPrompt = "Shall we try again? (y/n)? ";

struct RetryCase {
  const char* typed;      // the keys typed at the question, Enter included
  bool triesAgain;
  // Counted from row 4 down. Empty when the first answer is accepted, and then no row below the
  // prompt is checked.
  std::vector<std::string> rowsAfterQuestion;  // what follows the prompt row
};

// The first attempt times out (Data Set Ready stays off); what the answer
// does decides whether a second attempt, with the printer on, connects.
TEST(ConnectPrinter, AnswersToTheRetryQuestion) {
  const RetryCase cases[] = {
      {"y\n", true, {}},
      {"Y\n", true, {}},
      {"\n", true, {}},
      {"no\n", true, {}},
      {"n\n", false, {}},
      {"N\n", false, {}},
      {"  n  \n", false, {}},
      // A comma is refused by the answer itself and asked again.
      {"a,b\nn\n", false, {"", "Redo from start", retryPrompt + "n"}},
  };
  for (const RetryCase& c : cases) {
    SCOPED_TRACE(std::string("typed '") + c.typed + "'");
    PrinterFixture f;
    // Clear To Send comes first, then Data Set Ready. The first attempt gives up at 5000 ms; a
    // second one starts there and finds both lines on at 6000, within its own five seconds.
    f.line.setModemLines(true, false);
    f.line.modemLinesAt(6000, true, true);
    f.t.terminal.type(c.typed);
    // Neither 0 nor 1, so a call that leaves the result unset fails in both branches.
    std::int16_t connected = -1;
    connectPrinter(*f.t, connected);

    EXPECT_EQ(f.t.terminal.row(1), "Device Timeout");
    EXPECT_EQ(f.t.terminal.row(2), "Is the printer connected to the computer?");
    // The blank at the end of the prompt is left out of the comparison, since a bare Enter puts
    // nothing after it and the row is then cut.
    EXPECT_EQ(f.t.terminal.row(3).substr(0, retryPrompt.size() - 1), retryPrompt.substr(0, retryPrompt.size() - 1));
    for (std::size_t i = 0; i < c.rowsAfterQuestion.size(); ++i) {
      EXPECT_EQ(f.t.terminal.row(static_cast<int>(4 + i)), c.rowsAfterQuestion[i]);
    }
    EXPECT_EQ(f.t->trap.lastError, 0);
    if (c.triesAgain) {
      EXPECT_EQ(connected, 1);
      EXPECT_EQ(f.line.openCount(), 2);
      EXPECT_TRUE(f.line.isOpen());
      EXPECT_NE(f.t->channels.find(2), nullptr);
      EXPECT_FALSE(f.t->trap.armed);
      // The line must be closed here for the check after the branches, which both outcomes share.
      closeChannel(*f.t, {2});
    } else {
      EXPECT_EQ(connected, 0);
      EXPECT_EQ(f.line.openCount(), 1);
      EXPECT_EQ(f.t->channels.find(2), nullptr);
      // Left armed until the next file selection or connection.
      EXPECT_TRUE(f.t->trap.armed);
    }
    EXPECT_FALSE(f.line.isOpen());
  }
}

TEST(ConnectPrinter, EachAttemptWaitsFiveSecondsForDataSetReady) {
  PrinterFixture f;
  f.line.setModemLines(true, false);
  f.t.terminal.type("y\ny\nn\n");
  std::int16_t connected = -1;
  connectPrinter(*f.t, connected);
  EXPECT_EQ(connected, 0);
  EXPECT_EQ(f.line.openCount(), 3);
  // The keys are typed ahead, so the answers take no time: three waits of 5000 ms make 15000.
  EXPECT_EQ(f.t.clock.elapsedMs(), 3 * 5000);
  // A failed round fills three rows (time-out, hint, question), so the rounds start at rows 1, 4
  // and 7 and the last question stands in row 9.
  EXPECT_EQ(f.t.terminal.row(4), "Device Timeout");
  EXPECT_EQ(f.t.terminal.row(7), "Device Timeout");
  EXPECT_EQ(f.t.terminal.row(9), retryPrompt + "n");
}

TEST(ConnectPrinter, ConnectsAtOnceWhenThePrinterAnswers) {
  PrinterFixture f;
  f.line.setModemLines(false, false);
  f.line.modemLinesAt(1200, false, true);  // Clear To Send is not looked at here
  std::int16_t connected = -1;
  connectPrinter(*f.t, connected);
  EXPECT_EQ(connected, 1);
  // The wait ends when Data Set Ready comes on, not after the full five seconds.
  EXPECT_EQ(f.t.clock.elapsedMs(), 1200);
  EXPECT_TRUE(f.line.lastOpenRaisedDtrRts());
  EXPECT_EQ(f.t.terminal.text(), "");
  EXPECT_FALSE(f.t->trap.armed);
  EXPECT_EQ(f.t->channels.find(2)->mode(), ChannelMode::randomAccess);
  closeChannel(*f.t, {2});
}

// No port (68), or a port that refuses otherwise (here 70, held by another
// program): the trap message, then the unexpected-error question.
TEST(ConnectPrinter, OpenFailuresOtherThanATimeOutTakeTheUnexpectedErrorPath) {
  struct Case {
    std::optional<std::int16_t> openFailure;  // nothing: no port at all
    const char* trapLine;
  };
  for (const Case& c : {Case{std::nullopt, "Error number  68  reported"},
                        Case{failure::permissionDenied, "Error number  70  reported"}}) {
    SCOPED_TRACE(c.trapLine);
    PrinterFixture f;
    // Without a port the open fails by itself; with one, the failure set on the next line decides.
    f.line.setPresent(c.openFailure.has_value());
    f.line.failOpenWith(c.openFailure);
    f.t.terminal.type("whatever\n");
    std::int16_t connected = -1;
    connectPrinter(*f.t, connected);
    EXPECT_EQ(connected, 0);
    EXPECT_EQ(f.t.terminal.row(1), c.trapLine);
    EXPECT_EQ(f.t.terminal.row(2), "Unexpected error. What have you done? Press return");
    EXPECT_EQ(f.t.terminal.row(3), "? whatever");
    EXPECT_EQ(f.t->trap.lastError, 0);
    EXPECT_TRUE(f.t->trap.armed);
    EXPECT_EQ(f.t->channels.find(2), nullptr);
    // An open refused outright is not counted, whereas one that times out waiting for Data Set
    // Ready is.
    EXPECT_EQ(f.line.openCount(), 0);
  }
}

TEST(ConnectPrinter, TheBreakKeyEndsTheWaitForDataSetReady) {
  PrinterFixture f;
  f.line.setModemLines(true, false);
  // Character 3 is Ctrl+C, pressed while the first attempt is still waiting.
  f.t.terminal.pressAt(2000, KeyEvent::character(3));
  std::int16_t connected = -1;
  try {
    connectPrinter(*f.t, connected);
    FAIL() << "the break key did not end the wait";
  } catch (const Failure& ending) {
    EXPECT_EQ(ending.kind(), Failure::Kind::breakKey);
  }
  EXPECT_LT(f.t.clock.elapsedMs(), 5000);
  EXPECT_FALSE(f.line.isOpen());
  EXPECT_EQ(f.t->channels.find(2), nullptr);
}

}  // namespace
}  // namespace pagewerk

namespace pagewerk {
namespace {

TEST(ConnectPrinter, ClearToSendHeldOffEndsTheJobWithTheFatalReport) {
  testing::PrinterFixture f;
  f.t.terminal.setRedirected(false, true);
  // Data Set Ready alone lets the open succeed; Clear To Send matters first when a byte is to be
  // sent, which then waits 60 seconds.
  f.line.setModemLines(false, true);
  std::int16_t connected = -1;
  connectPrinter(*f.t, connected);
  ASSERT_EQ(connected, 1);
  try {
    // Sending runs with the trap disarmed, so nothing takes the failure.
    trapStep(*f.t, [&] { putText(*f.t, 2, "x"); });
    FAIL() << "sending did not time out";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.number(), failure::deviceTimeout);
    EXPECT_EQ(f.t.clock.elapsedMs(), 60000);
    // Reports the failure and also closes channel 2, which is why no closeChannel follows.
    endAfter(*f.t, failure);
  }
  const std::string report = f.t.terminal.row(2);
  EXPECT_EQ(report.rfind("Device timeout in line 0 of module PAGEWERK at address ", 0), 0u) << report;
  EXPECT_EQ(f.t->channels.find(2), nullptr);
  EXPECT_FALSE(f.line.isOpen());
  EXPECT_EQ(f.line.sent(), "");
}

}  // namespace
}  // namespace pagewerk
