// The terminal of a command: standard input is never read as keys, a wait
// for a key is a wait for its deadline that a terminating signal ends, and
// which signal it was is kept for the exit status.
#include "console/terminal/headless_terminal.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace pagewerk {
namespace {

using namespace std::chrono_literals;

TEST(HeadlessTerminal, AKeyWithoutDeadlineIsTheEndOfInput) {
  HeadlessTerminal terminal(nullptr);
  const auto key = terminal.readKey(std::nullopt);
  ASSERT_TRUE(key.has_value());
  EXPECT_TRUE(key->is(KeyCode::endOfInput));
}

// The pauses of a printer job wait their whole time, with or without a
// watch, whatever standard input holds.
TEST(HeadlessTerminal, AWaitLastsUntilItsDeadline) {
  HeadlessTerminal terminal(std::make_unique<SignalWatch>());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(terminal.readKey(start + 200ms), std::nullopt);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 200ms);
  EXPECT_FALSE(terminal.terminationRequested());
  EXPECT_EQ(terminal.terminationSignal(), 0);
}

TEST(HeadlessTerminal, ASignalEndsAWaitAndIsNamed) {
  for (int number : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(number);
    HeadlessTerminal terminal(std::make_unique<SignalWatch>());
    std::thread sender([number] {
      std::this_thread::sleep_for(50ms);
      kill(getpid(), number);
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(terminal.readKey(start + 30s), std::nullopt);
    sender.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);
    EXPECT_TRUE(terminal.terminationRequested());
    EXPECT_EQ(terminal.terminationSignal(), number);
  }
}

}  // namespace
}  // namespace pagewerk
