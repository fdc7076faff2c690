#pragma once
// The commands, each run on a command session with its request; each
// returns the command's exit status. A failure, a signal or the break that
// ends one travels out as a Failure, for runCommand to turn into its line
// and its status.

#include <string>

#include "shell/commands/command_options.hpp"

namespace pagewerk {

struct CommandSession;

inline constexpr int exitDone = 0;
inline constexpr int exitFailed = 1;
inline constexpr int exitUsage = 2;
inline constexpr int exitPrinterError = 3;

// What a failure that ends a command is about, for its line on standard
// error ("notes.txt", "printer"); the commands keep it up to date.
struct FailureContext {
  std::string subject;
  // Said instead of the failure's own text, when the command knows better.
  std::string reason;
};

int runConvert(CommandSession& command, const CommandRequest& request, FailureContext& context);
// print and send: one printer job per file.
int runPrinterJobs(CommandSession& command, const CommandRequest& request, FailureContext& context);
// reset and status: the printer's answers on standard output.
int runPrinterQuestion(CommandSession& command, const CommandRequest& request, FailureContext& context);

}  // namespace pagewerk
