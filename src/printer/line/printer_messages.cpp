#include "printer/line/printer_messages.hpp"

#include <string>

#include "console/files/channels.hpp"
#include "console/screen/screen_output.hpp"
#include "console/session.hpp"
#include "printer/line/message_cut.hpp"
#include "printer/line/printer_line.hpp"

namespace pagewerk {

namespace {

void showMessage(Session& session, const std::string& message) {
  setTextWindow(session, messageWindowTop, messageWindowBottom);
  locate(session, messageWindowBottom, 1);
  putLine(session, message);
}

}  // namespace

void showPrinterMessages(Session& session) {
  std::string receivedText;
  const TimePoint started = session.clock.now();
  TimePoint lastArrival = started;
  for (;;) {
    if (!atEnd(session, printerChannel)) {
      receivedText += readBytes(session, pendingBytes(session, printerChannel), printerChannel);
      lastArrival = session.clock.now();
    }
    const TimePoint now = session.clock.now();
    const CutPatience patience{now - lastArrival >= closerQuietPatience || now - started >= closerTotalPatience,
                               now - lastArrival >= lineEndPatience};
    const auto cut = cutMessage(receivedText, patience);
    if (!cut) {
      session.keyboard.pollForBreak();
      session.clock.sleepUntil(now + monitorPollInterval);
      continue;
    }
    if (!cut->message.empty()) showMessage(session, cut->message);
    receivedText = cut->rest;
    if (receivedText.empty()) return;
  }
}

}  // namespace pagewerk
