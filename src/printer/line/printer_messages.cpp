/*
 * Polls the printer channel, gathers what has arrived and hands it on message by message.
 * watchPrinterMessages reads and lets cutMessage decide where a message ends;
 * watchMessagesAfterJob repeats that look until the line falls quiet. Uncut text lives inside one
 * watchPrinterMessages call, which returns only once it is empty, so no look inherits a fragment
 * from the one before.
 */
#include "printer/line/printer_messages.hpp"

#include <algorithm>
#include <string>

#include "console/files/channels.hpp"
#include "console/screen/screen_output.hpp"
#include "console/session.hpp"
#include "printer/line/message_cut.hpp"
#include "printer/line/printer_line.hpp"

namespace pagewerk {

namespace {

class MessageWindow final : public MessageReceiver {
 public:
  explicit MessageWindow(Session& session) : session_(session) {}
  void messageReceived(std::string_view message) override { showPrinterMessage(session_, message); }

 private:
  Session& session_;
};

}  // namespace

void showPrinterMessage(Session& session, std::string_view message) {
  setTextWindow(session, messageWindowTop, messageWindowBottom);
  locate(session, messageWindowBottom, 1);
  putLine(session, message);
}

void showPrinterMessages(Session& session) {
  MessageWindow window(session);
  watchPrinterMessages(session, window);
}

void watchMessagesAfterJob(Session& session, MessageReceiver& receiver) {
  // Null when the channel is no PrinterLine; the job then counts as sent at once.
  auto* line = dynamic_cast<PrinterLine*>(session.channels.find(printerChannel));
  const TimePoint started = session.clock.now();
  TimePoint quietSince = started;
  bool allSent = false;
  for (;;) {
    session.keyboard.pollForBreak();
    if (!atEnd(session, printerChannel)) {
      watchPrinterMessages(session, receiver);
      quietSince = session.clock.now();
    }
    const TimePoint now = session.clock.now();
    // Until the job's last byte has left, the printer cannot have answered it.
    if (!allSent && (!line || line->unsentBytes() == 0)) {
      allSent = true;
      // The quiet time starts anew here: when the last byte leaves after 1200 ms, the earliest
      // return is at 1700 ms.
      quietSince = std::max(quietSince, now);
    }
    if (now - started >= afterJobLimit || (allSent && now - quietSince >= afterJobQuiet)) return;
    session.clock.sleepUntil(std::min(now + monitorPollInterval, started + afterJobLimit));
  }
}

void watchPrinterMessages(Session& session, MessageReceiver& receiver) {
  std::string receivedText;
  const TimePoint started = session.clock.now();
  TimePoint lastArrival = started;
  for (;;) {
    if (!atEnd(session, printerChannel)) {
      receivedText += readBytes(session, pendingBytes(session, printerChannel), printerChannel);
      lastArrival = session.clock.now();
    }
    const TimePoint now = session.clock.now();
    // A byte every second keeps the quiet time below 2000 ms, so only the 30000 ms total ends the
    // wait for a closer.
    const CutPatience patience{now - lastArrival >= closerQuietPatience || now - started >= closerTotalPatience,
                               now - lastArrival >= lineEndPatience};
    const auto cut = cutMessage(receivedText, patience);
    if (!cut) {
      session.keyboard.pollForBreak();
      session.clock.sleepUntil(now + monitorPollInterval);
      continue;
    }
    // With nothing waiting at the call, the cut is an empty message and an empty rest: the
    // receiver is not told and the loop ends.
    if (!cut->message.empty()) receiver.messageReceived(cut->message);
    receivedText = cut->rest;
    if (receivedText.empty()) return;
  }
}

}  // namespace pagewerk
