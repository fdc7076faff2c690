/*
 * Tries to open the printer channel until it succeeds, the user gives up or an error other than a
 * timeout comes. Each attempt runs as a trapped step, and its outcome is read from the session's
 * trap.
 */
#include "printer/line/connect_printer.hpp"

#include <algorithm>
#include <string>

#include "console/answers/answers.hpp"
#include "console/files/channels.hpp"
#include "console/error_trap.hpp"
#include "console/screen/screen_output.hpp"
#include "console/session.hpp"
#include "printer/line/printer_line.hpp"

namespace pagewerk {

namespace {

std::string upperCaseLetters(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; });
  return text;
}

}  // namespace

void connectPrinter(Session& session, std::int16_t& connected) {
  armErrorTrap(session);
  // A reference, so clearing it here clears the trap's own record.
  std::int16_t& lastError = session.trap.lastError;
  for (;;) {
    trapStep(session, [&] {
      openChannel(session, printerDeviceString, printerChannel, printerRecordLength, ChannelMode::randomAccess);
    });
    if (lastError == 0) {
      disarmErrorTrap(session);
      connected = 1;
      return;
    }
    if (lastError != failure::deviceTimeout) break;
    // Cleared before the next attempt, or this timeout would be taken for its result.
    lastError = 0;
    putLine(session, "Is the printer connected to the computer?");
    const std::string answer = inputString(session, "Shall we try again? (y/n)", true);
    // Only a lone n or N gives up; an empty answer or "no" tries again.
    if (upperCaseLetters(answer) == "N") {
      connected = 0;
      return;
    }
  }
  lastError = 0;
  putLine(session, "Unexpected error. What have you done? Press return");
  inputString(session, "", true);
  connected = 0;
}

}  // namespace pagewerk
