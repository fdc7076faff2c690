#include "shell/commands/command_reporter.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "console/error_trap.hpp"
#include "console/failure.hpp"
#include "console/files/channels.hpp"
#include "console/session.hpp"
#include "printer/line/message_cut.hpp"
#include "printer/line/printer_line.hpp"
#include "shell/commands/progress_line.hpp"

namespace pagewerk {

namespace {

// A printer that is not there yet, as opposed to a port that cannot be used.
bool notThereYet(std::int16_t number) {
  return number == failure::deviceTimeout || number == failure::deviceUnavailable;
}

// How long to wait before the next try at a port that refused at once.
constexpr Milliseconds retryPause{500};
// How often the progress line is redrawn at most.
constexpr Milliseconds progressInterval{200};

std::string connectionFailure(const Session& session, std::int16_t number) {
  const std::string& port = session.settings.com1Device;
  if (number == failure::deviceTimeout) {
    return trapMessage(number) + ": no printer answered on " + port;
  }
  return port + ": " + fatalMessage(number);
}

// The printer's text as lines for a terminal: its line ends split it, and
// any other control byte is left out: the printer acknowledges each end of
// job with a byte 4, and an escape sequence would act on the terminal.
template <class Each>
void eachLine(std::string_view message, Each&& each) {
  std::string line;
  const auto flush = [&] {
    if (!line.empty()) each(line);
    line.clear();
  };
  for (char c : message) {
    if (c == '\r' || c == '\n') {
      flush();
    } else if (const auto code = static_cast<unsigned char>(c); (code >= 32 && code != 127) || c == '\t') {
      line += c;
    }
  }
  flush();
}

}  // namespace

bool reportsPrinterError(std::string_view message) {
  for (std::size_t at = message.find(messageOpener); at != std::string_view::npos;
       at = message.find(messageOpener, at + 1)) {
    std::string_view rest = message.substr(at + messageOpener.size());
    rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
    if (rest.starts_with("Error:") || rest.starts_with("PrinterError:")) return true;
  }
  return false;
}

CommandReporter::CommandReporter(Session& session, StandardError& errors, PrintStyle style,
                                 std::optional<int> waitSeconds, AnswersTo answers)
    : session_(session), errors_(errors), style_(style), waitSeconds_(waitSeconds), answers_(answers) {}

void CommandReporter::beginJob(std::string name, std::optional<std::uint64_t> bodySize) {
  name_ = std::move(name);
  bodySize_ = bodySize;
  bodyStarted_.reset();
}

// Each try waits up to 5 s for Data Set Ready; a port that is refused at
// once (no device yet, a connection refused) is tried again after a short
// pause, which a signal ends.
bool CommandReporter::connect() {
  const bool waiting = waitSeconds_.has_value();
  const TimePoint until = session_.clock.now() + std::chrono::seconds(waitSeconds_.value_or(0));
  for (;;) {
    const TimePoint tried = session_.clock.now();
    try {
      openChannel(session_, printerDeviceString, printerChannel, printerRecordLength, ChannelMode::randomAccess);
      return true;
    } catch (const Failure& failed) {
      if (failed.kind() != Failure::Kind::failure) throw;
      if (!notThereYet(failed.number()) || !waiting || session_.clock.now() >= until) {
        errors_.line(connectionFailure(session_, failed.number()));
        gaveUp_ = true;
        return false;
      }
    }
    const TimePoint next = std::min(until, tried + retryPause);
    if (session_.clock.now() < next) session_.keyboard.waitForNewKey(next);
  }
}

void CommandReporter::notConverted(std::string_view reason) {
  errors_.line(name_ + ": this PDF cannot be converted: " + std::string(reason));
}

void CommandReporter::sendingStarts(std::optional<std::uint64_t> bodySize) {
  if (bodySize) bodySize_ = bodySize;
  bodyStarted_ = session_.clock.now();
  showProgress({}, true);
}

void CommandReporter::sent(std::string_view, const SendProgress& progress) { showProgress(progress, false); }

void CommandReporter::jobSent(const SendProgress& progress) {
  showProgress(progress, true);
  errors_.endProgress();
}

void CommandReporter::showProgress(const SendProgress& progress, bool always) {
  if (!errors_.onTerminal() || !bodyStarted_) return;
  const TimePoint now = session_.clock.now();
  if (!always && now - lastShown_ < progressInterval) return;
  lastShown_ = now;
  const double seconds = std::chrono::duration<double>(now - *bodyStarted_).count();
  errors_.progress(progressText({name_, progress.taken, bodySize_, seconds}));
}

void CommandReporter::messageReceived(std::string_view message) {
  if (reportsPrinterError(message)) printerError_ = true;
  eachLine(message, [&](const std::string& line) {
    if (answers_ == AnswersTo::standardOutput) {
      answer(line);
    } else {
      errors_.line("printer: " + line);
    }
  });
}

void CommandReporter::answer(std::string_view line) {
  if (outputError_ != 0) return;
  std::string out(line);
  out += '\n';
  std::string_view rest = out;
  while (!rest.empty()) {
    const ssize_t written = ::write(STDOUT_FILENO, rest.data(), rest.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) {
      outputError_ = errno;
      return;
    }
    rest.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace pagewerk
