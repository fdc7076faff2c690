#pragma once
// What printing a text file and sending a PostScript file share around the
// job itself: the connection, the status request that opens the body, how
// far the body has got, and the commands that end the job and close the line.

#include <cstdint>
#include <optional>
#include <string>

#include "console/files/channel.hpp"
#include "printer/job_body.hpp"
#include "printer/operation_reporter.hpp"

namespace pagewerk {

class Session;
class PrinterLine;
class JobOnPrinter;

// The text file or PostScript file being sent.
inline constexpr int jobInputChannel = 1;

// The command that starts a job: it sets the batch parameters of the
// printer's serial channel with the option value 7.
std::string jobStartCommand(Session& session);

// Connects to the printer for a job whose input is open on channel 1.
// False when the reporter gave up connecting: the input is closed again and
// nothing has been sent.
bool connectJob(Session& session, OperationReporter& reporter);

// Tells the reporter that the body goes, gives the printer three seconds,
// settles whether the body is compressed (the printer's answer to the level
// query shows with the messages), then asks it for its status; the answer
// comes with the first look at its messages.
std::optional<Compression> startSending(Session& session, OperationReporter& reporter,
                                        std::optional<std::uint64_t> bodySize, CompressionChoice& compression);

// The body's bytes on the printer line from the moment it is made: made
// once the status request that opens the body has been handed over.
class BodyProgress {
 public:
  explicit BodyProgress(Session& session);
  SendProgress now() const;

 private:
  PrinterLine& line_;
  std::uint64_t start_;
};

// Ends the body's last compressed block, sets the printer's serial channel
// back (option value 3), ends the job,
// waits until all of it has left (the job is over then), hands on what the
// printer says about it until the line is quiet, and closes the printer line
// and then the input file on channel 1.
void finishJob(Session& session, OperationReporter& reporter, const BodyProgress& body, JobBody& bodyOutput,
               JobOnPrinter& job);

}  // namespace pagewerk
