// The tmux harness itself: what the other end-to-end tests lean on.
#include <gtest/gtest.h>

#include "support/tmux_screen.hpp"

namespace pagewerk::testing {
namespace {

TEST(TmuxScreen, ShowsOutputTakesKeysAndReportsTheExitStatus) {
  TmuxScreen tmux;
  tmux.start("printf 'first\\nsecond\\n'; read answer; echo \"got $answer\"; exit 3");
  ASSERT_TRUE(tmux.waitFor("second")) << tmux.text();
  EXPECT_EQ(tmux.row(1), "first");
  EXPECT_EQ(tmux.row(2), "second");
  // The shell is still blocked in read here, so it cannot have exited yet.
  EXPECT_FALSE(tmux.exited());
  tmux.type("x y");
  tmux.press("Enter");
  EXPECT_EQ(tmux.waitForExit(), 3);
  // The terminal echoes the typed "x y" on row 3 and Enter ends that row, so the reply lands on
  // row 4.
  EXPECT_EQ(tmux.row(4), "got x y") << tmux.text();
  EXPECT_EQ(tmux.rows().size(), 25u);
}

TEST(TmuxScreen, PaneIs80By25WithTheGivenEnvironmentAndDirectory) {
  TmuxScreen tmux;
  // The apostrophe would break a value passed on in plain single quotes.
  tmux.start("echo \"$(tput cols)x$(tput lines) $TERM $GREETING $(pwd)\"", {{"GREETING", "it's here"}},
             tmux.scratch());
  ASSERT_EQ(tmux.waitForExit(), 0);
  EXPECT_EQ(tmux.row(1), "80x25 tmux-256color it's here " + tmux.scratch().string());
}

TEST(TmuxScreen, WaitingForAbsentTextTimesOut) {
  TmuxScreen tmux;
  // The sleep outlasts both 100 ms waits, so the second finds the program still running and has no
  // status to give.
  tmux.start("echo present; sleep 5");
  ASSERT_TRUE(tmux.waitFor("present"));
  EXPECT_FALSE(tmux.waitFor("absent", std::chrono::milliseconds(100)));
  EXPECT_FALSE(tmux.waitForExit(std::chrono::milliseconds(100)).has_value());
}

}  // namespace
}  // namespace pagewerk::testing
