#pragma once
// The printer operations as CUPS hears of them: the job's progress and the
// printer's messages as backend lines, the messages' bytes on the back
// channel, and a connection that waits for a printer that is not there yet,
// trying again at an interval, as long as the job is not cancelled.

#include <string>

#include "console/clock.hpp"
#include "printer/operation_reporter.hpp"
#include "shell/cups/backend_output.hpp"
#include "shell/cups/printer_state_report.hpp"

namespace pagewerk {

class Session;

class BackendReporter final : public OperationReporter {
 public:
  // shownUri: the device URI as messages may show it (no password).
  BackendReporter(Session& session, const BackendOutput& output, std::string shownUri, Milliseconds retryInterval)
      : session_(session), output_(output), shownUri_(std::move(shownUri)), retryInterval_(retryInterval) {}

  bool connect() override;
  PrintStyle chooseStyle() override;
  void conversionStatus(std::string_view status) override;
  void notConverted(std::string_view reason) override;
  void sendingStarts(std::optional<std::uint64_t> bodySize) override;
  void sent(std::string_view shown, const SendProgress& progress) override;
  void pageEnded() override {}
  // Waits for the printer's own end of job, so that a PostScript error the
  // printer finds in the job's last part still fails it, and the queue's job
  // ends when the printer's does.
  void jobEnding() override;
  void languageLevelAsked() override { ++endsSent_; }
  void jobSent(const SendProgress& progress) override;
  void messageReceived(std::string_view message) override;
  void resetStarts() override {}
  void resetDone() override {}

  // What is still set about the printer is over with the job.
  void jobOver();
  // The printer reported a PostScript error of the job.
  bool jobFailed() const { return report_.jobFailed(); }

 private:
  void say(const std::vector<std::string>& lines) const;

  Session& session_;
  const BackendOutput& output_;
  std::string shownUri_;
  Milliseconds retryInterval_;
  PrinterStateReport report_;
  bool connecting_ = false;  // STATE: +connecting-to-device is set
  std::uint64_t reportedKiB_ = 0;
  // The printer answers each end-of-job byte with one of its own once the
  // job before it is done: those of this job sent, and those heard.
  std::uint64_t endsSent_ = 0;
  std::uint64_t endsHeard_ = 0;
};

// Whether a failure to open the printer line means a printer that is not
// there yet (no Data Set Ready, a refused connection, a device that is
// unplugged or held by another program), worth trying again.
bool printerNotThereYet(std::int16_t failureNumber);

// How long the backend waits for the printer's end of job after the last
// sign of life from it (each message it sends starts the wait again).
inline constexpr Milliseconds endOfJobPatience{60000};

// The end-of-job bytes in the commands around a job that choice 3 sends:
// two and one before the file, one after it.
inline constexpr std::uint64_t framingEndsOfJob = 4;

}  // namespace pagewerk
