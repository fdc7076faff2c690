#include "console/signal_aware_wait.hpp"

#include <poll.h>

#include "console/failure.hpp"
#include "console/terminal/signal_watch.hpp"
#include "console/terminal/terminal.hpp"

namespace pagewerk {

void SignalAwareWait::untilReady(int descriptor, bool forWriting) {
  const SignalWatch* signals = terminal_.signalWatch();
  // Without a watch (a test's terminal) the poll waits for the descriptor alone.
  const int wake = signals ? signals->wakeFd() : -1;
  for (;;) {
    if (terminal_.terminationRequested()) raiseEnding(Failure::Kind::signal);
    pollfd watched[2] = {{descriptor, static_cast<short>(forWriting ? POLLOUT : POLLIN), 0}, {wake, POLLIN, 0}};
    // A hang-up or an error counts as ready: the read or write then says what it is.
    if (::poll(watched, 2, -1) > 0 && watched[0].revents != 0 && !terminal_.terminationRequested()) return;
  }
}

}  // namespace pagewerk
