#pragma once
// The real terminals: ncursesw on a tty (alternate screen, code page 437 glyphs
// as Unicode, keys decoded through terminfo), or a plain stream when standard
// input or output is not a terminal. Whatever way the program leaves, the
// terminal is given back in the mode it had.

#include <memory>

#include "console/terminal/terminal.hpp"

namespace pagewerk {

// Chooses the implementation from isatty(0) and isatty(1), takes over the
// terminal, and installs the handlers for every terminating signal (SIGINT,
// SIGTERM, SIGHUP and the others of signal_watch.hpp) and the crash signals.
// The terminal is restored when the object is destroyed.
std::unique_ptr<Terminal> openHostTerminal();

}  // namespace pagewerk
