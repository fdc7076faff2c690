#include <gtest/gtest.h>
#include <pthread.h>

#include <csignal>
#include <vector>

#include "console/terminal/signal_watch.hpp"
#include "printer/ports/port_background.hpp"

namespace pagewerk {
namespace {

// The signals the watch gives the terminal back on before the program dies:
// those it installed to reset to the default once taken.
std::vector<int> signalsTheWatchDiesOn() {
  std::vector<int> found;
  for (int number = 1; number <= SIGRTMAX; ++number) {
    struct sigaction current {};
    if (sigaction(number, nullptr, &current) == 0 && (current.sa_flags & SA_RESETHAND) != 0 &&
        current.sa_handler != SIG_DFL && current.sa_handler != SIG_IGN) {
      found.push_back(number);
    }
  }
  return found;
}

// A crash signal blocked on the background thread kills the process
// without the handler, leaving the terminal raw.
TEST(PortBackground, TheThreadLeavesOpenEverySignalTheWatchDiesOn) {
  SignalWatch watch;
  const std::vector<int> crashes = signalsTheWatchDiesOn();
  ASSERT_GE(crashes.size(), 5u);
  LineBuffers buffers;
  sigset_t blocked;
  sigemptyset(&blocked);
  PortBackground background;
  background.start(buffers, [&] { pthread_sigmask(SIG_BLOCK, nullptr, &blocked); });
  background.stop();
  for (int number : crashes) EXPECT_EQ(sigismember(&blocked, number), 0) << "signal " << number << " is blocked";
  // The program's own signals stay with the main thread.
  EXPECT_EQ(sigismember(&blocked, SIGINT), 1);
  EXPECT_EQ(sigismember(&blocked, SIGWINCH), 1);
}

}  // namespace
}  // namespace pagewerk
