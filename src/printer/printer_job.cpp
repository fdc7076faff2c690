#include "printer/printer_job.hpp"

#include <cstdint>
#include <string>

#include "console/answers/pause.hpp"
#include "console/files/channels.hpp"
#include "console/session.hpp"
#include "printer/line/connect_printer.hpp"
#include "printer/line/printer_commands.hpp"
#include "printer/line/printer_line.hpp"
#include "printer/sending_screen.hpp"

namespace pagewerk {

namespace {
constexpr int jobStartOption = 7;
constexpr int jobEndOption = 3;
}  // namespace

std::string jobStartCommand(Session& session) {
  return channelCommand(session.settings.exitServerPassword, jobStartOption);
}

bool openJob(Session& session, const std::string& inputName, ChannelMode mode) {
  openChannel(session, inputName, jobInputChannel, defaultRecordLength, mode);
  return connectJob(session);
}

bool connectJob(Session& session) {
  std::int16_t connected = 0;
  connectPrinter(session, connected);
  if (connected == 0) closeChannel(session, {jobInputChannel});
  return connected != 0;
}

void startSending(Session& session) {
  showSendingScreen(session);
  pause(session, 3);
  putText(session, printerChannel, std::string(1, statusRequestByte));
}

void finishJob(Session& session) {
  putText(session, printerChannel, channelCommand(session.settings.exitServerPassword, jobEndOption));
  endLine(session, printerChannel);
  putText(session, printerChannel, std::string(1, endOfJobByte));
  endLine(session, printerChannel);
  closeChannel(session, {printerChannel, jobInputChannel});
}

}  // namespace pagewerk
