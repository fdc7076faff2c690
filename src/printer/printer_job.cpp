/*
 * Holds the steps that a job on the printer line takes around its body. The caller sends the start
 * command between connectJob and startSending, then makes a BodyProgress, so that the status
 * request is not counted as body. That same object goes to finishJob, which takes the body's size
 * from it before closing both channels.
 */
#include "printer/printer_job.hpp"

#include <algorithm>
#include <string>

#include "console/answers/pause.hpp"
#include "console/files/channels.hpp"
#include "console/session.hpp"
#include "printer/line/printer_commands.hpp"
#include "printer/line/printer_line.hpp"
#include "printer/line/printer_messages.hpp"
#include "printer/operation_reporter.hpp"
#include "printer/printer_job_abort.hpp"

namespace pagewerk {

namespace {
constexpr int jobStartOption = 7;
constexpr int jobEndOption = 3;
}  // namespace

std::string jobStartCommand(Session& session) {
  return channelCommand(session.settings.exitServerPassword, jobStartOption);
}

bool connectJob(Session& session, OperationReporter& reporter) {
  const bool connected = reporter.connect();
  if (!connected) closeChannel(session, {jobInputChannel});
  return connected;
}

std::optional<Compression> startSending(Session& session, OperationReporter& reporter,
                                        std::optional<std::uint64_t> bodySize, CompressionChoice& compression) {
  reporter.sendingStarts(bodySize);
  pause(session, 3);
  const std::optional<Compression> settled = compression.settle(session, reporter);
  putText(session, printerChannel, std::string(1, statusRequestByte));
  return settled;
}

// Channel 2 is the printer line whenever a job has connected.
BodyProgress::BodyProgress(Session& session)
    : line_(dynamic_cast<PrinterLine&>(openChannelEntry(session, printerChannel))), start_(line_.handedOver()) {}

SendProgress BodyProgress::now() const {
  const std::uint64_t handedOver = line_.handedOver() - start_;
  // The line may still hold bytes from before start_, such as the status request, so its unsent
  // count can exceed the body's. With 30 body bytes handed over and 31 unsent, the cap gives 30
  // and so 0 sent; the unsigned subtraction would wrap without it.
  const std::uint64_t unsent = std::min<std::uint64_t>(line_.unsentBytes(), handedOver);
  return {handedOver, handedOver - unsent};
}

void finishJob(Session& session, OperationReporter& reporter, const BodyProgress& body, JobBody& bodyOutput,
               JobOnPrinter& job) {
  bodyOutput.finish();
  // Read after finish, which may still write body bytes, and before the closing commands, which
  // would be counted too.
  const std::uint64_t bodyBytes = body.now().handedOver;
  putText(session, printerChannel, channelCommand(session.settings.exitServerPassword, jobEndOption));
  endLine(session, printerChannel);
  putText(session, printerChannel, std::string(1, endOfJobByte));
  endLine(session, printerChannel);
  reporter.jobEnding();
  // Only once the last byte has left is the job over: a break while it
  // drains still ends it on the printer.
  if (PrinterLine* line = openPrinterLine(session)) line->drain();
  // An exception before this point leaves the job unended, so the JobOnPrinter destructor breaks
  // it off on the printer.
  job.ended();
  watchMessagesAfterJob(session, reporter);
  closeChannel(session, {printerChannel, jobInputChannel});
  reporter.jobSent({bodyBytes, bodyBytes});
}

}  // namespace pagewerk
