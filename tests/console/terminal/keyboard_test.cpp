/*
 * Checks how the keyboard queues the keys of a terminal and how its waits end. The terminal is
 * scripted and shares one fake clock with the keyboard, so elapsed time can be compared to the
 * millisecond. Keys go in through the terminal, a wait or a poll may move them into the queue, and
 * nextKey takes them out in order. A break key, a signal and the end of input arrive as failures,
 * told apart by their kind.
 */
#include "console/terminal/keyboard.hpp"

#include <gtest/gtest.h>

#include "console/failure.hpp"
#include "support/ending_of.hpp"
#include "support/fake_clock.hpp"
#include "support/test_terminal.hpp"

namespace pagewerk {
namespace {

using testing::FakeClock;
using testing::TestTerminal;
using testing::endingOf;

struct KeyboardTest : ::testing::Test {
  // Declared first, because the terminal and the keyboard are both built on it.
  FakeClock clock;
  TestTerminal terminal{clock};
  Keyboard keyboard{terminal, clock};
};

TEST_F(KeyboardTest, KeysComeOutInTheOrderTheyWereTyped) {
  terminal.type("ab");
  EXPECT_EQ(keyboard.nextKey().code, 'a');
  EXPECT_EQ(keyboard.nextKey().code, 'b');
  // Once the typed keys are used up, the script is at its end, and asking for another key fails
  // instead of waiting.
  EXPECT_EQ(endingOf([&] { keyboard.nextKey(); }), Failure::Kind::endOfInput);
}

TEST_F(KeyboardTest, WaitEndsOnANewKeyAndLeavesItQueued) {
  terminal.pressAt(500, KeyEvent::character('x'));
  EXPECT_TRUE(keyboard.waitForNewKey(TimePoint{} + Milliseconds(2000)));
  // The wait stops when the key comes, at 500, not at its deadline of 2000.
  EXPECT_EQ(clock.elapsedMs(), 500);
  EXPECT_EQ(keyboard.nextKey().code, 'x');
}

TEST_F(KeyboardTest, WaitRunsToItsDeadlineWhenNoKeyComes) {
  terminal.pressAt(3000, KeyEvent::character('x'));
  EXPECT_FALSE(keyboard.waitForNewKey(TimePoint{} + Milliseconds(2000)));
  EXPECT_EQ(clock.elapsedMs(), 2000);
  EXPECT_FALSE(keyboard.hasQueuedKeys());
}

TEST_F(KeyboardTest, AKeyQueuedBeforeTheWaitDoesNotEndIt) {
  terminal.type("q");
  keyboard.pollForBreak();  // takes the typed key into the queue
  ASSERT_TRUE(keyboard.hasQueuedKeys());
  EXPECT_FALSE(keyboard.waitForNewKey(TimePoint{} + Milliseconds(1000)));
  EXPECT_EQ(clock.elapsedMs(), 1000);
  EXPECT_EQ(keyboard.nextKey().code, 'q');
}

// Typed before the wait, still unread in the terminal (or in a pipe): type-ahead too.
TEST_F(KeyboardTest, AKeyDeliveredBeforeTheWaitDoesNotEndIt) {
  terminal.type("q");
  terminal.pressAt(5000, KeyEvent::character('z'));
  // The unread q is taken into the queue but does not count as new, so the wait runs its full
  // 1000.
  EXPECT_FALSE(keyboard.waitForNewKey(TimePoint{} + Milliseconds(1000)));
  EXPECT_EQ(clock.elapsedMs(), 1000);
  // Only z, at 5000, is new to this wait; q is still queued in front of it.
  EXPECT_TRUE(keyboard.waitForNewKey(TimePoint{} + Milliseconds(9000)));
  EXPECT_EQ(clock.elapsedMs(), 5000);
  EXPECT_EQ(keyboard.nextKey().code, 'q');
  EXPECT_EQ(keyboard.nextKey().code, 'z');
}

TEST_F(KeyboardTest, EndOfScriptedInputLetsTimedWaitsRunOut) {
  EXPECT_FALSE(keyboard.waitForNewKey(TimePoint{} + Milliseconds(700)));
  // Deadlines are points in time and not lengths: the second wait adds 200 to the 700 already
  // passed.
  EXPECT_FALSE(keyboard.waitForNewKey(TimePoint{} + Milliseconds(900)));
  EXPECT_EQ(clock.elapsedMs(), 900);
}

TEST(Keyboard, PollForBreakThrowsOnCtrlCOrCtrlBreakAndEmptiesTheQueue) {
  for (const KeyEvent breakKey : {KeyEvent::character(3), KeyEvent::special(KeyCode::ctrlBreak)}) {
    FakeClock clock;
    TestTerminal terminal(clock);
    Keyboard keyboard(terminal, clock);
    terminal.type("ab");
    terminal.press(breakKey);
    EXPECT_EQ(endingOf([&] { keyboard.pollForBreak(); }), Failure::Kind::breakKey);
    EXPECT_FALSE(keyboard.hasQueuedKeys());
  }
}

TEST_F(KeyboardTest, PollForBreakTakesOnlyKeysThatHaveArrived) {
  terminal.type("a");
  terminal.pressAt(5000, KeyEvent::character(3));
  keyboard.pollForBreak();
  // The Ctrl-C due at 5000 has not arrived yet, so the poll neither waits for it nor throws.
  EXPECT_EQ(keyboard.queuedCount(), 1u);
  EXPECT_EQ(clock.elapsedMs(), 0);
}

TEST_F(KeyboardTest, TerminationRequestEndsAnyWait) {
  terminal.requestTermination();
  EXPECT_EQ(endingOf([&] { keyboard.nextKey(); }), Failure::Kind::signal);
  EXPECT_EQ(endingOf([&] { keyboard.waitForNewKey(std::nullopt); }), Failure::Kind::signal);
}

TEST_F(KeyboardTest, DiscardingTypeAheadKeepsTheEndOfInput) {
  terminal.type("abc");
  keyboard.pollForBreak();
  keyboard.pollForBreak();  // now also holds the end of input
  // Drops a, b and c but not the end of input, or the next call would wait for a key that cannot
  // come.
  keyboard.discardTypeAhead();
  EXPECT_EQ(endingOf([&] { keyboard.nextKey(); }), Failure::Kind::endOfInput);
}

}  // namespace
}  // namespace pagewerk
