#include "console/host_terminal.hpp"

#include <unistd.h>

#include <clocale>

#include "console/curses_terminal.hpp"
#include "console/stream_terminal.hpp"

namespace pagewerk {

// Both ends on a terminal: the full screen. Anything redirected: the plain
// stream, whose keys come from standard input as bytes (a terminal there
// keeps its own line editing and echo) and whose characters go to standard
// output (a terminal there shows them as a running transcript). A terminal
// type ncurses cannot drive gets the plain stream as well.
std::unique_ptr<Terminal> openHostTerminal() {
  auto signals = std::make_unique<SignalWatch>();
  const bool inputIsTty = isatty(STDIN_FILENO) == 1;
  const bool outputIsTty = isatty(STDOUT_FILENO) == 1;
  if (inputIsTty && outputIsTty) {
    // The user's locale decides whether glyphs can be drawn as Unicode.
    std::setlocale(LC_ALL, "");
    if (auto terminal = CursesTerminal::open(signals)) return terminal;
  }
  StreamEnds ends{STDIN_FILENO, STDOUT_FILENO, !inputIsTty, !outputIsTty};
  return std::make_unique<StreamTerminal>(ends, std::move(signals));
}

}  // namespace pagewerk
