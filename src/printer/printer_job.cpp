#include "printer/printer_job.hpp"

#include <string_view>

#include "console/answers.hpp"
#include "console/channels.hpp"
#include "console/session.hpp"
#include "printer/printer_commands.hpp"
#include "printer/printer_line.hpp"
#include "printer/sending_screen.hpp"

namespace pagewerk {

namespace {
constexpr int jobStartOption = 7;
constexpr int jobEndOption = 3;
}  // namespace

std::string jobStartCommand(Session& session) {
  return channelCommand(session.settings.exitServerPassword, jobStartOption);
}

void startSending(Session& session) {
  showSendingScreen(session);
  pause(session, 3);
  putText(session, printerChannel, std::string_view(&statusRequestByte, 1));
}

void finishJob(Session& session) {
  putText(session, printerChannel, channelCommand(session.settings.exitServerPassword, jobEndOption));
  endLine(session, printerChannel);
  putText(session, printerChannel, std::string_view(&endOfJobByte, 1));
  endLine(session, printerChannel);
  closeChannel(session, {printerChannel, jobInputChannel});
}

}  // namespace pagewerk
