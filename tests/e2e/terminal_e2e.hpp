#pragma once
// What the terminal end-to-end tests share: the main menu as it must look
// (the same table the menu's own tests read), and the real binary started in
// tmux in a directory of its own, with a UTF-8 locale and a first serial port
// that is no real device.

#include <string>
#include <vector>

#include "support/expected_menu.hpp"
#include "support/tmux_screen.hpp"

namespace pagewerk::testing {

inline TmuxScreen::Environment programEnvironment(const TmuxScreen& tmux) {
  return {{"LC_ALL", "C.UTF-8"}, {"PAGEWERK_COM1", (tmux.scratch() / "no-printer").string()}};
}

// Runs a shell command line in which $PAGEWERK is the binary.
inline void startWithProgram(TmuxScreen& tmux, const std::string& commandLine) {
  auto environment = programEnvironment(tmux);
  environment.emplace_back("PAGEWERK", PAGEWERK_BINARY);
  tmux.start(commandLine, environment, tmux.scratch());
}

// A shell command line that runs $PAGEWERK with its process id left in pid
// and the terminal's mode before and after it in before and after.
inline const std::string recordedRun =
    "stty -g > before; sh -c 'echo $$ > pid; exec \"$PAGEWERK\"'; status=$?; stty -g > after; exit $status";

inline std::vector<std::string> firstRows(const TmuxScreen& tmux, std::size_t count) {
  auto rows = tmux.rows();
  rows.resize(count);
  return rows;
}

}  // namespace pagewerk::testing
