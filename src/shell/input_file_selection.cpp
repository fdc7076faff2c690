/*
 * Asks for names until one opens for input or an empty answer ends the asking. Each step runs
 * under the armed trap, and lastError, shared with the session, tells the loop whether the step
 * before it failed.
 */
#include "shell/input_file_selection.hpp"

#include "console/answers/answers.hpp"
#include "console/files/channels.hpp"
#include "console/error_trap.hpp"
#include "console/session.hpp"
#include "shell/file_listing.hpp"

namespace pagewerk {

void selectInputFile(Session& session, std::string& result) {
  std::string name;
  std::string mask;
  int channel = 0;
  std::int16_t& lastError = session.trap.lastError;

  armErrorTrap(session);
  name = readLine(session, "filename: ");
  for (;;) {
    trapStep(session, [&] { channel = freeChannel(session); });
    // A failed probe is reported by the trap on the line below the answer.
    trapStep(session, [&] { openChannel(session, name, channel, defaultRecordLength, ChannelMode::input); });
    if (lastError != 0) {
      mask = readLine(session, "Enter a mask to see file list: ");
      if (!mask.empty()) trapStep(session, [&] { listFiles(session, mask); });
      // Cleared even if the listing failed, so the next name is judged afresh. Channel 0 marks
      // that nothing was opened, which sends the loop on to another name.
      lastError = 0;
      channel = 0;
    }
    if (channel != 0) {
      trapStep(session, [&] { closeChannel(session, {channel}); });
      break;
    }
    name = readLine(session, "Another filename: ");
    if (name.empty()) break;
  }
  result = name;
  disarmErrorTrap(session);
}

}  // namespace pagewerk
