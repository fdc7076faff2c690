#include "printer/send_postscript_file.hpp"

#include <string>

#include "console/answers/pause.hpp"
#include "console/files/channels.hpp"
#include "console/session.hpp"
#include "printer/printer_commands.hpp"
#include "printer/printer_job.hpp"
#include "printer/printer_line.hpp"
#include "printer/printer_messages.hpp"
#include "printer/sending_screen.hpp"

namespace pagewerk {

namespace {

// Small enough that the echo and the look at the printer's messages keep
// pace with the line.
constexpr int chunkSize = 60;

// Unlike a printed text file, nothing ends these commands: the file's own
// first bytes follow the end-of-job byte directly.
void sendJobStart(Session& session) {
  putText(session, printerChannel, std::string(2, endOfJobByte));
  putText(session, printerChannel, jobStartCommand(session));
  putText(session, printerChannel, std::string(1, endOfJobByte));
}

}  // namespace

// Binary mode: line ends and the byte 26 are data here, sent like any other.
void sendPostScriptFile(Session& session, const std::string& inputName) {
  if (!openJob(session, inputName, ChannelMode::binary)) return;
  sendJobStart(session);
  pause(session, 2);
  startSending(session);
  for (;;) {
    const std::string chunk = readBytes(session, chunkSize, jobInputChannel);
    if (chunk.empty()) break;
    putText(session, printerChannel, chunk);
    echoSent(session, chunk);
    showPrinterMessages(session);
  }
  finishJob(session);
}

}  // namespace pagewerk
