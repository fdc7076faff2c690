#include "printer/reset_printer.hpp"

#include <cstdint>
#include <string>

#include "console/answers/answers.hpp"
#include "console/answers/pause.hpp"
#include "console/files/channels.hpp"
#include "console/screen/screen_output.hpp"
#include "printer/line/connect_printer.hpp"
#include "printer/line/printer_commands.hpp"
#include "printer/line/printer_line.hpp"
#include "printer/line/printer_messages.hpp"

namespace pagewerk {

namespace {

// Long enough for the printer to answer a request before the first look.
constexpr int answerWait = 2;

void showWarning(Session& session) {
  putLine(session, " Many programs change the state of a Postscript printer in ways");
  putLine(session, " that cannot be undone. If the printer fails to work as expected");
  putLine(session, " after this option is finished, you might try it a second time,");
  putLine(session, " but after that, a power down and up is probably necessary.");
}

void sendAndLook(Session& session, const std::string& request) {
  putText(session, printerChannel, request);
  pause(session, answerWait);
  showPrinterMessages(session);
}

}  // namespace

// The prompt lands where the messages left the cursor: at the foot of the
// message window after an answer, below the warning when there was none.
void resetPrinter(Session& session) {
  showWarning(session);
  std::int16_t connected = 0;
  connectPrinter(session, connected);
  if (connected == 0) return;
  sendAndLook(session, std::string(1, statusRequestByte));
  sendAndLook(session, std::string{endOfJobByte, statusRequestByte});
  inputString(session, "Press return to continue", false);
  closeChannel(session, {printerChannel});
}

}  // namespace pagewerk
