/*
 * Runs pause against a test clock and keys set for given times, and reads off how long each wait
 * took. A timed wait ends at its tick count or at a key that arrives meanwhile; keys pressed
 * earlier stay queued for the next answer.
 */
#include "console/answers/pause.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/answers/answers.hpp"
#include "support/test_session.hpp"

namespace pagewerk {
namespace {

using testing::TestSession;

TEST(Pause, WaitsItsTicksOfThe18Point2HzClock) {
  struct Case {
    std::int32_t seconds;
    long long ms;  // ticks x 65536 / 1193182 s, cut to whole ms
  };
  // For 1 second, 18 x 65536 / 1193182 is about 0.98866 s, cut to 988 ms.
  const std::vector<Case> cases = {
      {1, 988},   // 18 ticks
      {2, 1977},  // 36 ticks
      {3, 3020},  // 55 ticks
      {5, 4998},  // 91 ticks
      {10, 9996},  // 182 ticks
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.seconds) + " s");
    TestSession t;
    // At 60 s the key lies beyond the longest wait, so the timer alone can end it.
    t.terminal.pressAt(60'000, KeyEvent::character('k'));
    pause(*t, c.seconds);
    EXPECT_EQ(t.clock.elapsedMs(), c.ms);
  }
}

TEST(Pause, AKeyEndsTheWaitAndBecomesTheFirstKeyOfTheNextAnswer) {
  TestSession t;
  t.terminal.typeAt(500, "x");
  t.terminal.typeAt(600, "y\n");
  pause(*t, 2);
  EXPECT_EQ(t.clock.elapsedMs(), 500);
  EXPECT_EQ(inputString(*t, "", false), "xy");
}

TEST(Pause, ZeroWaitsForAKeyOnly) {
  TestSession t;
  t.terminal.pressAt(100'000, KeyEvent::special(KeyCode::function, 1));
  pause(*t, 0);
  EXPECT_EQ(t.clock.elapsedMs(), 100'000);
}

TEST(Pause, AKeyQueuedBeforeTheWaitDoesNotEndIt) {
  TestSession t;
  t.terminal.type("q\n");
  t->keyboard.pollForBreak();  // the keys are in the queue before the pause
  pause(*t, 3);
  EXPECT_EQ(t.clock.elapsedMs(), 3020);
  EXPECT_EQ(inputString(*t, "", false), "q");
}

TEST(Pause, KeysTypedAheadButNotYetReadDoNotEndIt) {
  TestSession t;
  t.terminal.type("q\n");
  t.terminal.pressAt(10'000, KeyEvent::character('z'));
  pause(*t, 2);
  EXPECT_EQ(t.clock.elapsedMs(), 1977);
  // The queued q and Enter do not satisfy the zero wait either; it lasts until z arrives at 10 s.
  pause(*t, 0);
  EXPECT_EQ(t.clock.elapsedMs(), 10'000);
  EXPECT_EQ(inputString(*t, "", false), "q");
}

TEST(Pause, EndOfScriptedInputLetsTheTimerRunAndZeroReturns) {
  TestSession t;
  // The end of input, once queued, neither cuts a timed wait short nor lets a zero wait hang.
  t->keyboard.pollForBreak();  // takes the end of input into the queue
  pause(*t, 2);
  EXPECT_EQ(t.clock.elapsedMs(), 1977);
  pause(*t, 0);
  EXPECT_EQ(t.clock.elapsedMs(), 1977);
}

}  // namespace
}  // namespace pagewerk
