/*
 * Sends one status request once connected and polls for messages through AnswerNoted, which stands
 * between watchPrinterMessages and the reporter so that the loop learns of an answer while the
 * reporter still gets its text.
 */
#include "printer/printer_status.hpp"

#include <string>

#include "console/files/channels.hpp"
#include "console/session.hpp"
#include "printer/line/printer_commands.hpp"
#include "printer/line/printer_line.hpp"
#include "printer/line/printer_messages.hpp"
#include "printer/operation_reporter.hpp"

namespace pagewerk {

namespace {

// Looks as often as the monitor does while a message is unfinished.
constexpr Milliseconds lookInterval{50};

// Passes each message on and notes that one came.
class AnswerNoted final : public MessageReceiver {
 public:
  explicit AnswerNoted(OperationReporter& reporter) : reporter_(reporter) {}
  void messageReceived(std::string_view message) override {
    answered = true;
    reporter_.messageReceived(message);
  }
  bool answered = false;

 private:
  OperationReporter& reporter_;
};

}  // namespace

bool askPrinterStatus(Session& session, OperationReporter& reporter) {
  if (!reporter.connect()) return false;
  putText(session, printerChannel, std::string(1, statusRequestByte));
  AnswerNoted noted(reporter);
  const TimePoint deadline = session.clock.now() + statusAnswerWait;
  // The look comes before the time check, so an answer that arrives during the last sleep still
  // counts. The sleep is cut at the deadline: begun 2980 ms in, it lasts 20 ms, not 50.
  for (;;) {
    watchPrinterMessages(session, noted);
    if (noted.answered || session.clock.now() >= deadline) break;
    session.keyboard.pollForBreak();
    session.clock.sleepUntil(std::min(deadline, session.clock.now() + lookInterval));
  }
  closeChannel(session, {printerChannel});
  return noted.answered;
}

}  // namespace pagewerk
