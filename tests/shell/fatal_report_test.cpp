// An untrapped failure: the report line, every channel closed with its bytes
// written, the key wait only at a terminal on both sides, exit status 0.
#include "shell/fatal_report.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "console/files/channels.hpp"
#include "console/screen/screen_output.hpp"
#include "console/session.hpp"
#include "support/test_session.hpp"

namespace pagewerk {
namespace {

using testing::TestSession;

// The default for the place is evaluated anew at each call, so calls on different lines give
// different addresses. A test that needs the same place twice has to pass it in.
Failure raisedHere(std::int16_t number, RaisedAt where = RaisedAt::current()) {
  return Failure(Failure::Kind::failure, number, where);
}

TEST(FatalReport, TheLineNamesMessageModuleAndAStableAddress) {
  const Failure first = raisedHere(55);
  // Raised on another line but given the first failure's place, so both must print the same
  // address.
  const Failure again = raisedHere(55, first.where());
  const Failure elsewhere = raisedHere(55);
  const std::string line = fatalReportLine(first);
  EXPECT_TRUE(std::regex_match(line, std::regex("File already open in line 0 of module PAGEWERK at address "
                                                "[0-9A-F]{4}:[0-9A-F]{4}")))
      << line;
  EXPECT_EQ(fatalReportLine(again), line);
  EXPECT_NE(fatalReportLine(elsewhere), line);
  EXPECT_EQ(fatalReportLine(raisedHere(24)).rfind("Device timeout in line 0 of module PAGEWERK at address ", 0), 0u);
  // A number without a message of its own still gets a complete line.
  EXPECT_EQ(fatalReportLine(raisedHere(200)).rfind("Unprintable error in ", 0), 0u);
  // The longest message still fits on one row.
  EXPECT_LE(fatalReportLine(raisedHere(69)).size(), 80u);
}

TEST(FatalReport, AtATerminalItReportsClosesEverythingAndWaitsForAKey) {
  TestSession t;
  // These keys are waiting before the failure and must be thrown away, or the first of them would
  // end the wait at once. The key at 4000 ms is the one that counts.
  t.terminal.type("typed ahead");
  t.terminal.pressAt(4000, KeyEvent::character('k'));
  // Left open on purpose: the text put into it reaches the file only if ending the program closes
  // the channel.
  openChannel(*t, "OUT.PS", 2, defaultRecordLength, ChannelMode::output);
  putText(*t, 2, "buffered");
  putLine(*t, "before");
  const Failure failure = raisedHere(57);
  endAfter(*t, failure);
  EXPECT_EQ(t.terminal.row(1), "before");
  EXPECT_EQ(t.terminal.row(2), "");
  EXPECT_EQ(t.terminal.row(3), fatalReportLine(failure));
  EXPECT_EQ(t.terminal.row(4), "");
  EXPECT_EQ(t.terminal.row(5), "Hit any key to return to system");
  EXPECT_EQ(t->screen.cursorRow(), 6);
  EXPECT_EQ(t.clock.elapsedMs(), 4000);  // typed-ahead keys did not end the wait
  EXPECT_EQ(freeChannel(*t), 1);
  EXPECT_EQ(t.drive.read("OUT.PS"), "buffered");
}

TEST(FatalReport, RedirectedItReportsAndEndsAtOnce) {
  TestSession t;
  t.terminal.setRedirected(false, true);
  t.terminal.pressAt(4000, KeyEvent::character('k'));
  const Failure failure = raisedHere(61);
  endAfter(*t, failure);
  // Nothing was printed before, so the report's leading line end leaves row 1 empty and the line
  // stands on row 2.
  EXPECT_EQ(t.terminal.row(2), fatalReportLine(failure));
  EXPECT_EQ(t.terminal.row(4), "");
  // The scripted key is still there and the clock has not moved: with one side redirected, no key
  // is read or waited for.
  EXPECT_EQ(t.terminal.keysLeft(), 1u);
  EXPECT_EQ(t.clock.elapsedMs(), 0);
}

}  // namespace
}  // namespace pagewerk
