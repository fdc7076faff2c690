// The trap while armed: one message line, lastError, and the procedure goes
// on with its next step; otherwise the failure travels on to the top.
#include "console/error_trap.hpp"

#include <gtest/gtest.h>

#include <string>

#include "console/session.hpp"
#include "support/ending_of.hpp"
#include "support/test_session.hpp"

namespace pagewerk {
namespace {

using testing::TestSession;
using testing::endingOf;

// Numbers without a text of their own are printed with a sign place in front and a blank behind,
// so 75 stands between two blanks on each side, while the minus of -3 takes up the sign place. 52
// and 64 share one text, and so do 53 and 76.
TEST(ErrorTrap, TrapMessagesByNumber) {
  const std::pair<std::int16_t, std::string> cases[] = {
      {24, "Device Timeout"},
      {52, "Bad file name"},
      {64, "Bad file name"},
      {71, "Drive not ready"},
      {53, "File not found"},
      {76, "File not found"},
      {75, "Error number  75  reported"},
      {68, "Error number  68  reported"},
      {5, "Error number  5  reported"},
      {-3, "Error number -3  reported"},
  };
  for (const auto& [number, text] : cases) {
    SCOPED_TRACE(number);
    EXPECT_EQ(trapMessage(number), text);
  }
}

// These texts are separate from those of trapMessage and differ in small ways: 24 is "Device
// timeout" here and "Device Timeout" there, 71 is "Disk not ready" here and "Drive not ready"
// there. Numbers without a text, such as 13, give "Unprintable error".
TEST(ErrorTrap, FatalMessagesByNumber) {
  const std::pair<std::int16_t, std::string> cases[] = {
      {5, "Illegal function call"},   {6, "Overflow"},
      {7, "Out of memory"},           {14, "Out of string space"},
      {24, "Device timeout"},         {25, "Device fault"},
      {27, "Out of paper"},           {52, "Bad file name or number"},
      {53, "File not found"},         {54, "Bad file mode"},
      {55, "File already open"},      {57, "Device I/O error"},
      {61, "Disk full"},              {62, "Input past end of file"},
      {64, "Bad file name"},          {67, "Too many files"},
      {68, "Device unavailable"},     {69, "Communication-buffer overflow"},
      {70, "Permission denied"},      {71, "Disk not ready"},
      {72, "Disk-media error"},       {75, "Path/File access error"},
      {76, "Path not found"},         {13, "Unprintable error"},
      {0, "Unprintable error"},       {99, "Unprintable error"},
  };
  for (const auto& [number, text] : cases) {
    SCOPED_TRACE(number);
    EXPECT_EQ(fatalMessage(number), text);
  }
}

TEST(ErrorTrap, ArmedAFailedStepPrintsItsLineAssignsNothingAndTheNextStepRuns) {
  TestSession t;
  armErrorTrap(*t);
  int variable = 1;
  bool nextStepRan = false;
  // raiseFailure leaves the step before the assignment, so the variable keeps its 1; trapStep
  // takes the failure and returns normally, which lets the second step run.
  trapStep(*t, [&] {
    raiseFailure(53);
    variable = 2;
  });
  trapStep(*t, [&] { nextStepRan = true; });
  EXPECT_EQ(variable, 1);
  EXPECT_TRUE(nextStepRan);
  EXPECT_EQ(t->trap.lastError, 53);
  EXPECT_EQ(t.terminal.row(1), "File not found");
  // The message ends its line, so the cursor waits at row 2 and a second message would not run
  // into the first.
  EXPECT_EQ(t->screen.cursorRow(), 2);
  EXPECT_TRUE(t->trap.armed);
  // The flag must be down again after the report, because a failure that comes while it is up is
  // not trapped.
  EXPECT_FALSE(t->trap.handlerActive);
}

TEST(ErrorTrap, TwoTrappedFailuresPrintTwoLinesAndKeepTheSecondNumber) {
  TestSession t;
  armErrorTrap(*t);
  trapStep(*t, [] { raiseFailure(68); });
  trapStep(*t, [] { raiseFailure(24); });
  EXPECT_EQ(t.terminal.row(1), "Error number  68  reported");
  EXPECT_EQ(t.terminal.row(2), "Device Timeout");
  EXPECT_EQ(t->trap.lastError, 24);
}

// Throws a failure of the given kind inside a trapped step and returns the kind that gets out of
// trapStep, so a result equal to the argument means that the trap let it pass unchanged.
Failure::Kind escapingKind(TestSession& t, Failure::Kind kind) {
  return endingOf([&] { trapStep(*t, [&] { throw Failure(kind, 55, RaisedAt::current()); }); });
}

TEST(ErrorTrap, DisarmedOrBusyTheFailureTravelsOn) {
  TestSession t;
  EXPECT_EQ(escapingKind(t, Failure::Kind::failure), Failure::Kind::failure);
  // Arming and disarming may be repeated: after two calls of each the trap is disarmed and the
  // failure escapes.
  armErrorTrap(*t);
  armErrorTrap(*t);
  disarmErrorTrap(*t);
  disarmErrorTrap(*t);
  EXPECT_FALSE(t->trap.armed);
  EXPECT_EQ(escapingKind(t, Failure::Kind::failure), Failure::Kind::failure);

  armErrorTrap(*t);
  t->trap.handlerActive = true;  // a failure while a trapped one is reported
  EXPECT_EQ(escapingKind(t, Failure::Kind::failure), Failure::Kind::failure);
  // The flag goes down here so that the endings below meet an armed, idle trap; left up, they
  // would escape because the trap is busy and their kind would not be tested.
  t->trap.handlerActive = false;
  // Endings are never the trap's to take.
  EXPECT_EQ(escapingKind(t, Failure::Kind::breakKey), Failure::Kind::breakKey);
  EXPECT_EQ(escapingKind(t, Failure::Kind::endOfInput), Failure::Kind::endOfInput);
  // None of the escaping failures left a trace: no number was recorded and no message line was
  // printed.
  EXPECT_EQ(t->trap.lastError, 0);
  EXPECT_EQ(t.terminal.text(), "");
}

}  // namespace
}  // namespace pagewerk
