#pragma once
// pagewerk COMMAND ...: one operation on host files, no menu, and an exit
// status a script can test.

#include <string>
#include <vector>

namespace pagewerk {

// True when the first argument is a command word, so that the arguments
// are runCommand's.
bool namesCommand(const std::vector<std::string>& arguments);

// Runs the command the arguments (after the program's name) give and
// returns the exit status.
int runCommand(const std::vector<std::string>& arguments);

}  // namespace pagewerk
