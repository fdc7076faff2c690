#pragma once
// What the terminal end-to-end tests share: the main menu as it must look,
// and the real binary started in tmux in a directory of its own, with a
// UTF-8 locale and a first serial port that is no real device.

#include <string>
#include <vector>

#include "support/tmux_screen.hpp"

namespace pagewerk::testing {

inline const std::vector<std::string> menuRows = {
    "Postscript printing and operation utility - version 1.0",
    "pagewerk: plain text to PostScript, on paper or in a file",
    "",
    "Enter your choice of operation by the listed number",
    "",
    "1 - Convert an ascii file to a Postscript file",
    "2 - Print an ascii file on an attached Postscript printer",
    "3 - Send a Postscript file to an attached Postscript printer",
    "4 - Reset printer (Try to end current job)",
    "5 - Terminate the program",
    "",
    "Choice?",
};

inline TmuxScreen::Environment programEnvironment(const TmuxScreen& tmux) {
  return {{"LC_ALL", "C.UTF-8"}, {"PAGEWERK_COM1", (tmux.scratch() / "no-printer").string()}};
}

// Runs a shell command line in which $PAGEWERK is the binary.
inline void startWithProgram(TmuxScreen& tmux, const std::string& commandLine) {
  auto environment = programEnvironment(tmux);
  environment.emplace_back("PAGEWERK", PAGEWERK_BINARY);
  tmux.start(commandLine, environment, tmux.scratch());
}

inline std::vector<std::string> firstRows(const TmuxScreen& tmux, std::size_t count) {
  auto rows = tmux.rows();
  rows.resize(count);
  return rows;
}

}  // namespace pagewerk::testing
