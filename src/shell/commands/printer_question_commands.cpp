// pagewerk reset and pagewerk status: the printer is asked, and what it
// answers goes to standard output, a line per message.

#include <cstring>

#include "console/session.hpp"
#include "printer/printer_status.hpp"
#include "printer/reset_printer.hpp"
#include "shell/commands/command_reporter.hpp"
#include "shell/commands/command_session.hpp"
#include "shell/commands/commands.hpp"

namespace pagewerk {

int runPrinterQuestion(CommandSession& command, const CommandRequest& request, FailureContext& context) {
  // A closed standard output now leads to /dev/null, where writes would succeed and the answers
  // vanish unnoticed, so this is refused before the printer is contacted.
  if (command.outputClosed) {
    command.errors.line(std::string("standard output: ") + std::strerror(EBADF));
    return exitFailed;
  }
  context.subject = "printer";
  CommandReporter reporter(command.session, command.errors, request.style, request.waitSeconds,
                           AnswersTo::standardOutput);
  bool answered = true;
  if (request.kind == CommandKind::reset) {
    resetPrinter(command.session, reporter);
  } else {
    answered = askPrinterStatus(command.session, reporter);
  }
  // Tested before the answer, so that a connection given up is not also reported as a printer that
  // did not answer.
  if (reporter.gaveUpConnecting()) return exitFailed;
  if (reporter.outputError() != 0) {
    command.errors.line(std::string("standard output: ") + std::strerror(reporter.outputError()));
    return exitFailed;
  }
  if (!answered) {
    command.errors.line("the printer did not answer within 3 seconds");
    return exitFailed;
  }
  // An error the printer reports among its answers does not change the status:
  // printerReportedError() is not consulted here, unlike in runPrinterJobs.
  return exitDone;
}

}  // namespace pagewerk
