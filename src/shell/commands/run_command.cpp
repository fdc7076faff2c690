/*
 * Carries a command from its arguments to its exit status. Usage errors and help are dealt with
 * before a session exists; other requests get a session and go to the function for their kind.
 * Failures thrown there come back here and become a status and, where one is due, a line naming
 * the subject the command last set in the shared context. The progress line and the channels are
 * then cleared up whether the command succeeded or failed that way.
 */
#include "shell/commands/run_command.hpp"

#include <csignal>
#include <cstdio>
#include <new>
#include <variant>

#include "console/error_trap.hpp"
#include "console/failure.hpp"
#include "console/files/channels.hpp"
#include "shell/commands/command_help.hpp"
#include "shell/commands/command_options.hpp"
#include "shell/commands/command_session.hpp"
#include "shell/commands/commands.hpp"

namespace pagewerk {

namespace {

int runRequest(CommandSession& command, const CommandRequest& request, FailureContext& context) {
  switch (request.kind) {
    case CommandKind::convert: return runConvert(command, request, context);
    case CommandKind::print:
    case CommandKind::send: return runPrinterJobs(command, request, context);
    case CommandKind::reset:
    case CommandKind::status: return runPrinterQuestion(command, request, context);
  }
  return exitFailed;
}

// A signal's status is the shell's own for a program it ended: 128 and its
// number. The break key (no keys are read here, but the waits know it) is
// the interrupt's.
int statusAfter(CommandSession& command, const Failure& ending, const FailureContext& context) {
  // Only a plain failure goes on to print a line; the other endings return their status silently.
  // SIGTERM (15) gives 143, and SIGINT (2) gives 130, which also serves when no signal number was
  // recorded.
  switch (ending.kind()) {
    case Failure::Kind::signal: {
      const int number = command.terminal.terminationSignal();
      return 128 + (number != 0 ? number : SIGINT);
    }
    case Failure::Kind::breakKey: return 128 + SIGINT;
    case Failure::Kind::endOfInput: return exitFailed;
    case Failure::Kind::failure: break;
  }
  const std::string what = context.reason.empty() ? fatalMessage(ending.number()) : context.reason;
  command.errors.line(context.subject.empty() ? what : context.subject + ": " + what);
  return exitFailed;
}

}  // namespace

// Only the first argument decides, and an empty list names no command.
bool namesCommand(const std::vector<std::string>& arguments) {
  return !arguments.empty() && commandNamed(arguments.front()).has_value();
}

int runCommand(const std::vector<std::string>& arguments) {
  const auto read = readCommandLine(arguments);
  if (const auto* refused = std::get_if<UsageError>(&read)) {
    std::fprintf(stderr, "pagewerk: %s\n", refused->message.c_str());
    return exitUsage;
  }
  const CommandRequest& request = std::get<CommandRequest>(read);
  if (request.help) {
    const std::string help = commandHelp(request.kind);
    std::fputs(help.c_str(), stdout);
    // The text may still sit in the buffer after fputs, so the flush is what brings out a failed
    // write.
    return std::fflush(stdout) == 0 ? exitDone : exitFailed;
  }
  auto opened = openCommandSession(request);
  if (const auto* refused = std::get_if<std::string>(&opened)) {
    std::fprintf(stderr, "pagewerk: %s\n", refused->c_str());
    return exitUsage;
  }
  CommandSession& command = *std::get<std::unique_ptr<CommandSession>>(opened);
  FailureContext context;
  // Still stands when memory runs out, since that handler prints a line but sets no status.
  int status = exitFailed;
  try {
    status = runRequest(command, request, context);
  } catch (const Failure& ending) {
    status = statusAfter(command, ending, context);
  } catch (const std::bad_alloc&) {
    command.errors.line(fatalMessage(failure::outOfMemory));
  }
  command.errors.endProgress();
  // What a failure or a signal left open: files flushed, the line released.
  dropAllChannels(command.session);
  return status;
}

}  // namespace pagewerk
