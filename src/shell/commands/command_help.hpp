#pragma once
// What `pagewerk COMMAND --help` shows: the command's use and its options.

#include <string>

#include "shell/commands/command_options.hpp"

namespace pagewerk {

std::string commandHelp(CommandKind kind);

// The lines of `pagewerk --help` that list the commands.
std::string commandList();

}  // namespace pagewerk
