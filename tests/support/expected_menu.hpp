#pragma once
// The main menu as it must look, written here apart from the program's own
// table so that a change to either one shows in the tests of the screen and
// of the real binary alike.

#include <string>
#include <vector>

namespace pagewerk::testing {

// The menu's lines from row 1, before the prompt.
inline const std::vector<std::string> menuLines = {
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
};

// The rows of the screen while the menu waits for a choice.
inline const std::vector<std::string> menuRows = [] {
  std::vector<std::string> rows = menuLines;
  rows.push_back("Choice?");
  return rows;
}();

}  // namespace pagewerk::testing
