#include "shell/cups/backend_reporter.hpp"

#include <algorithm>
#include <string>

#include "console/failure.hpp"
#include "console/files/channels.hpp"
#include "console/session.hpp"
#include "pages/print_style.hpp"
#include "printer/line/message_cut.hpp"
#include "printer/line/printer_commands.hpp"
#include "printer/line/printer_line.hpp"
#include "printer/line/printer_messages.hpp"

namespace pagewerk {

namespace {

// A progress line this often: the queue shows the job moving on a line that
// takes minutes for a few hundred kilobytes.
constexpr std::uint64_t progressStepKiB = 16;

// How often the wait for the printer's end of job looks at the line.
constexpr Milliseconds endOfJobPoll{20};

std::string reasonOf(std::int16_t number) {
  const FailureRow* row = failureRow(number);
  const std::string text = row != nullptr && !row->fatalText.empty() ? std::string(row->fatalText) : "Error";
  return text + " (" + std::to_string(number) + ")";
}

std::string secondsOf(Milliseconds interval) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(interval).count();
  return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
}

}  // namespace

bool printerNotThereYet(std::int16_t failureNumber) {
  return failureNumber == failure::deviceTimeout || failureNumber == failure::deviceUnavailable ||
         failureNumber == failure::permissionDenied;
}

bool BackendReporter::connect() {
  for (;;) {
    std::int16_t failed = 0;
    try {
      openChannel(session_, printerDeviceString, printerChannel, printerRecordLength, ChannelMode::randomAccess);
    } catch (const Failure& failure) {
      if (failure.kind() != Failure::Kind::failure || !printerNotThereYet(failure.number())) throw;
      failed = failure.number();
    }
    if (failed == 0) {
      endsSent_ = framingEndsOfJob;
      endsHeard_ = 0;
      if (connecting_) output_.line("STATE: -connecting-to-device");
      connecting_ = false;
      output_.line("INFO: Connected to the printer on " + shownUri_);
      return true;
    }
    if (!connecting_) output_.line("STATE: +connecting-to-device");
    connecting_ = true;
    output_.line("INFO: Waiting for the printer on " + shownUri_ + " (" + reasonOf(failed) + "); trying again in " +
                 secondsOf(retryInterval_));
    // A cancelled job (SIGTERM) ends the wait at once.
    const TimePoint again = session_.clock.now() + retryInterval_;
    while (session_.clock.now() < again) {
      session_.keyboard.pollForBreak();
      session_.keyboard.waitForNewKey(again);
    }
    session_.keyboard.pollForBreak();
  }
}

// The backend sends PostScript (or a PDF made PostScript) only; a text job
// is never started, so no style is ever asked for.
PrintStyle BackendReporter::chooseStyle() { return stylePresets[0]; }

void BackendReporter::conversionStatus(std::string_view status) { output_.line("INFO: " + std::string(status)); }

void BackendReporter::notConverted(std::string_view reason) {
  output_.line("ERROR: The PDF cannot be made PostScript: " + std::string(reason));
}

void BackendReporter::sendingStarts(std::optional<std::uint64_t> bodySize) {
  std::string line = "INFO: Sending the job to the printer";
  if (bodySize) line += " (" + std::to_string(*bodySize) + " bytes)";
  output_.line(line);
}

void BackendReporter::sent(std::string_view shown, const SendProgress& progress) {
  endsSent_ += static_cast<std::uint64_t>(std::count(shown.begin(), shown.end(), endOfJobByte));
  const std::uint64_t kib = progress.taken / 1024;
  if (kib < reportedKiB_ + progressStepKiB) return;
  reportedKiB_ = kib - kib % progressStepKiB;
  output_.line("DEBUG: " + std::to_string(progress.taken) + " bytes of the job have left through the line");
}

void BackendReporter::jobEnding() {
  // A printer that answered none of the three end-of-job bytes before the
  // file (they went out seconds ago, before the pauses) answers none at all.
  if (endsHeard_ == 0) {
    output_.line("DEBUG: The printer does not answer an end of job; the job ends when its last byte has left");
    return;
  }
  TimePoint giveUp = session_.clock.now() + endOfJobPatience;
  while (endsHeard_ < endsSent_) {
    const std::uint64_t heard = endsHeard_;
    watchPrinterMessages(session_, *this);
    const TimePoint now = session_.clock.now();
    if (endsHeard_ != heard) giveUp = now + endOfJobPatience;
    if (now >= giveUp) {
      output_.line("DEBUG: The printer has not answered the end of the job for " + secondsOf(endOfJobPatience));
      return;
    }
    session_.keyboard.waitForNewKey(std::min(giveUp, now + endOfJobPoll));
  }
  output_.line("DEBUG: The printer has ended the job");
}

void BackendReporter::jobSent(const SendProgress& progress) {
  output_.line("DEBUG: The job went out whole: " + std::to_string(progress.taken) + " bytes and its closing commands");
}

void BackendReporter::messageReceived(std::string_view message) {
  endsHeard_ += static_cast<std::uint64_t>(std::count(message.begin(), message.end(), endOfJobByte));
  // The monitor hands a framed message on without the carriage return and
  // line feed the printer ends it with; the back channel gets them back.
  output_.relay(message);
  if (message.find(messageCloser) != std::string_view::npos) output_.relay("\r\n");
  say(report_.linesFor(message));
}

void BackendReporter::jobOver() {
  say(report_.clearConditions());
  if (connecting_) output_.line("STATE: -connecting-to-device");
  connecting_ = false;
}

void BackendReporter::say(const std::vector<std::string>& lines) const {
  for (const std::string& line : lines) output_.line(line);
}

}  // namespace pagewerk
