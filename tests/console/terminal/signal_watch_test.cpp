// The emergency way out: a program that dies gives its terminal back first.
// A pseudo-terminal stands in for the user's terminal.
#include "console/terminal/signal_watch.hpp"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <exception>
#include <string>
#include <thread>

#include "support/test_pty.hpp"

namespace pagewerk {
namespace {

constexpr std::string_view leave = "<left the alternate screen>";

class SignalWatchDeath : public ::testing::Test {
 protected:
  void SetUp() override {
    // Forked, not re-run: the child must write to this very pseudo-terminal.
    GTEST_FLAG_SET(death_test_style, "fast");
    ASSERT_TRUE(pty.ok());
    original = pty.mode();
  }

  // In the dying child: the terminal goes into raw mode as the screen puts it.
  // (The watch in the child is never destroyed: the process dies with it.)
  void takeRaw() const {
    termios raw = original;
    cfmakeraw(&raw);
    tcsetattr(pty.slave(), TCSANOW, &raw);
  }

  void expectGivenBack() const {
    const termios now = pty.mode();
    EXPECT_EQ(now.c_lflag, original.c_lflag);
    EXPECT_EQ(now.c_iflag, original.c_iflag);
    EXPECT_EQ(now.c_oflag, original.c_oflag);
    EXPECT_EQ(pty.received(), leave);  // the child has died: all it wrote is there
  }

  testing::TestPty pty;
  termios original{};
};

TEST_F(SignalWatchDeath, CrashSignalRestoresTheTerminalAndStillKills) {
  EXPECT_EXIT(
      {
        auto* watch = new SignalWatch;
        watch->protectTerminal(pty.slave(), original, leave);
        takeRaw();
        raise(SIGSEGV);
      },
      ::testing::KilledBySignal(SIGSEGV), "");
  expectGivenBack();
}

TEST_F(SignalWatchDeath, UncaughtExceptionRestoresTheTerminal) {
  EXPECT_DEATH(
      {
        auto* watch = new SignalWatch;
        watch->protectTerminal(pty.slave(), original, leave);
        takeRaw();
        std::terminate();
      },
      "");
  expectGivenBack();
}

TEST_F(SignalWatchDeath, ReleasedTerminalIsLeftAlone) {
  EXPECT_EXIT(
      {
        auto* watch = new SignalWatch;
        watch->protectTerminal(pty.slave(), original, leave);
        watch->releaseTerminal();
        raise(SIGSEGV);
      },
      ::testing::KilledBySignal(SIGSEGV), "");
  EXPECT_EQ(pty.received(), "");
}

// A signal ignored by whoever started the program (nohup) is never handled,
// not even while the handlers go in: one that arrives then must not ask the
// program to end. A thread sends it all the while; the watch goes in and
// out again many times.
TEST(SignalWatch, AnIgnoredSignalIsNeverHandledWhileTheHandlersGoIn) {
  struct sigaction ignore {}, before {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ASSERT_EQ(sigaction(SIGUSR1, &ignore, &before), 0);
  std::atomic<bool> sending{true};
  std::thread sender([&] {
    while (sending.load()) kill(getpid(), SIGUSR1);
  });
  int handled = 0;
  for (int round = 0; round < 20000 && handled == 0; ++round) {
    SignalWatch watch;
    if (watch.terminationRequested()) ++handled;
  }
  sending.store(false);
  sender.join();
  struct sigaction after {};
  sigaction(SIGUSR1, nullptr, &after);
  sigaction(SIGUSR1, &before, nullptr);
  EXPECT_EQ(handled, 0) << "an ignored SIGUSR1 reached the handler";
  EXPECT_EQ(after.sa_handler, SIG_IGN);
}

}  // namespace
}  // namespace pagewerk
