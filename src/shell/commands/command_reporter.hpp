#pragma once
// The printer operations' reporter for a command run from the shell:
// connects without asking (trying again until --wait's time is up, if it was
// given), takes the style from the command line, puts each printer message
// on standard error (or, for reset and status, the answers on standard
// output), notes a message that reports an error in the job, and keeps the
// progress line on a terminal.

#include <cstdint>
#include <optional>
#include <string>

#include "console/clock.hpp"
#include "printer/operation_reporter.hpp"
#include "shell/commands/standard_error.hpp"

namespace pagewerk {

class Session;

// Where the printer's messages go.
enum class AnswersTo { standardError, standardOutput };

// True when a printer message reports an error ("%%[ Error: ... ]%%" or
// "%%[ PrinterError: ... ]%%").
bool reportsPrinterError(std::string_view message);

class CommandReporter final : public OperationReporter {
 public:
  CommandReporter(Session& session, StandardError& errors, PrintStyle style, std::optional<int> waitSeconds,
                  AnswersTo answers);

  // Before each job: the name its progress line and its complaints give, and
  // its body's size when the caller knows it.
  void beginJob(std::string name, std::optional<std::uint64_t> bodySize);

  bool connect() override;
  PrintStyle chooseStyle() override { return style_; }
  void conversionStatus(std::string_view) override {}
  void notConverted(std::string_view reason) override;
  void sendingStarts(std::optional<std::uint64_t> bodySize) override;
  void sent(std::string_view shown, const SendProgress& progress) override;
  void pageEnded() override {}
  void jobSent(const SendProgress& progress) override;
  void messageReceived(std::string_view message) override;
  void resetStarts() override {}
  void resetDone() override {}

  // What the runs so far came to.
  bool gaveUpConnecting() const { return gaveUp_; }
  bool printerReportedError() const { return printerError_; }
  // A write to standard output failed (errno), 0 while none has.
  int outputError() const { return outputError_; }
  // Takes the progress line away (before the command's last words).
  void endProgress() { errors_.endProgress(); }

 private:
  void showProgress(const SendProgress& progress, bool always);
  void answer(std::string_view line);

  Session& session_;
  StandardError& errors_;
  PrintStyle style_;
  std::optional<int> waitSeconds_;
  AnswersTo answers_;
  std::string name_;
  std::optional<std::uint64_t> bodySize_;
  std::optional<TimePoint> bodyStarted_;
  TimePoint lastShown_{};
  bool gaveUp_ = false;
  bool printerError_ = false;
  int outputError_ = 0;
};

}  // namespace pagewerk
