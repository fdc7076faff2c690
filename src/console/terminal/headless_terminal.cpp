#include "console/terminal/headless_terminal.hpp"

#include <poll.h>

namespace pagewerk {

std::optional<KeyEvent> HeadlessTerminal::readKey(std::optional<TimePoint> deadline) {
  if (!deadline) return KeyEvent::special(KeyCode::endOfInput);
  for (;;) {
    if (terminationRequested()) return std::nullopt;
    pollfd watched{wakeFd(), POLLIN, 0};
    // Only the signal's wake-up byte (or the deadline) ends the poll; an
    // interrupted one looks again at the time left.
    if (poll(&watched, 1, pollTimeoutUntil(deadline)) == 0) return std::nullopt;
  }
}

}  // namespace pagewerk
