#pragma once
// The command line: pagewerk runs its menu with none, answers --help and
// --version, and refuses anything else as it refuses an unusable setting.

#include <optional>
#include <string>
#include <vector>

namespace pagewerk {

struct CommandLineAnswer {
  int exitStatus = 0;
  std::string output;  // for standard output
  std::string errors;  // for standard error
};

// Nothing when there are no arguments: the menu runs. The arguments are
// those after the program's name.
std::optional<CommandLineAnswer> answerCommandLine(const std::vector<std::string>& arguments);

}  // namespace pagewerk
