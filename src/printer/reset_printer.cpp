#include "printer/reset_printer.hpp"

#include <string>

#include "console/answers/pause.hpp"
#include "console/files/channels.hpp"
#include "printer/line/language_level.hpp"
#include "printer/line/printer_commands.hpp"
#include "printer/line/printer_line.hpp"
#include "printer/line/printer_messages.hpp"
#include "printer/operation_reporter.hpp"
#include "printer/screen_reporter.hpp"

namespace pagewerk {

namespace {

// Long enough for the printer to answer a request before the first look.
constexpr int answerWait = 2;

void sendAndLook(Session& session, OperationReporter& reporter, const std::string& request) {
  putText(session, printerChannel, request);
  pause(session, answerWait);
  watchPrinterMessages(session, reporter);
}

}  // namespace

void resetPrinter(Session& session) {
  ScreenReporter screen(session);
  resetPrinter(session, screen);
}

void resetPrinter(Session& session, OperationReporter& reporter) {
  reporter.resetStarts();
  // A reset is what is done after a printer is changed or replaced.
  forgetPrinter(session);
  if (!reporter.connect()) return;
  sendAndLook(session, reporter, std::string(1, statusRequestByte));
  sendAndLook(session, reporter, std::string{endOfJobByte, statusRequestByte});
  reporter.resetDone();
  closeChannel(session, {printerChannel});
}

}  // namespace pagewerk
