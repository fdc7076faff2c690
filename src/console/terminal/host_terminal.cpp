#include "console/terminal/host_terminal.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>

#include "console/terminal/curses_terminal.hpp"
#include "console/terminal/stream_terminal.hpp"

namespace pagewerk {

namespace {

// A standard stream that was closed when we started (`pagewerk <&-`) is
// given /dev/null: otherwise the first descriptor the program opens (the
// signal pipe, a file) would take its number and be read as the keys or
// written as the transcript.
void keepStandardStreamsTaken() {
  for (int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (fcntl(stream, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = open("/dev/null", stream == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    // The lowest free number is the closed stream's own.
    if (opened >= 0 && opened != stream) close(opened);
  }
}

}  // namespace

// Both ends on a terminal: the full screen. Anything redirected: the plain
// stream, whose keys come from standard input as bytes (a terminal there
// keeps its own line editing and echo) and whose characters go to standard
// output (a terminal there shows them as a running transcript). A terminal
// type ncurses cannot drive gets the plain stream as well.
std::unique_ptr<Terminal> openHostTerminal() {
  keepStandardStreamsTaken();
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
