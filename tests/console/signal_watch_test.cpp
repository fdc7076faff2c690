// The emergency way out: a program that dies gives its terminal back first.
// A pseudo-terminal stands in for the user's terminal.
#include "console/signal_watch.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <exception>
#include <string>

namespace pagewerk {
namespace {

constexpr std::string_view leave = "<left the alternate screen>";

class SignalWatchDeath : public ::testing::Test {
 protected:
  void SetUp() override {
    // Forked, not re-run: the child must write to this very pseudo-terminal.
    GTEST_FLAG_SET(death_test_style, "fast");
    master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    ASSERT_EQ(tcgetattr(slave, &original), 0);
  }
  void TearDown() override {
    close(slave);
    close(master);
  }

  // In the dying child: the terminal goes into raw mode as the screen puts it.
  // (The watch in the child is never destroyed: the process dies with it.)
  void takeRaw() const {
    termios raw = original;
    cfmakeraw(&raw);
    tcsetattr(slave, TCSANOW, &raw);
  }

  void expectGivenBack() const {
    termios now{};
    ASSERT_EQ(tcgetattr(slave, &now), 0);
    EXPECT_EQ(now.c_lflag, original.c_lflag);
    EXPECT_EQ(now.c_iflag, original.c_iflag);
    EXPECT_EQ(now.c_oflag, original.c_oflag);
    pollfd ready{master, POLLIN, 0};
    ASSERT_EQ(poll(&ready, 1, 2000), 1);
    char buffer[256];
    const ssize_t got = read(master, buffer, sizeof buffer);
    ASSERT_GT(got, 0);
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(got)), leave);
  }

  int master = -1;
  int slave = -1;
  termios original{};
};

TEST_F(SignalWatchDeath, CrashSignalRestoresTheTerminalAndStillKills) {
  EXPECT_EXIT(
      {
        auto* watch = new SignalWatch;
        watch->protectTerminal(slave, original, leave);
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
        watch->protectTerminal(slave, original, leave);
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
        watch->protectTerminal(slave, original, leave);
        watch->releaseTerminal();
        raise(SIGSEGV);
      },
      ::testing::KilledBySignal(SIGSEGV), "");
  pollfd ready{master, POLLIN, 0};
  EXPECT_EQ(poll(&ready, 1, 100), 0);
}

}  // namespace
}  // namespace pagewerk
