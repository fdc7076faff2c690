#include "printer/send_postscript_file.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "console/answers/pause.hpp"
#include "console/files/channels.hpp"
#include "console/session.hpp"
#include "printer/pdf/pdf_conversion.hpp"
#include "printer/line/printer_commands.hpp"
#include "printer/printer_job.hpp"
#include "printer/printer_job_abort.hpp"
#include "printer/line/printer_line.hpp"
#include "printer/line/printer_messages.hpp"
#include "printer/screen_reporter.hpp"

namespace pagewerk {

namespace {

// Small enough that the echo and the look at the printer's messages keep
// pace with the line.
constexpr int chunkSize = 60;

// Unlike a printed text file, nothing ends these commands: the file's own
// first bytes follow the end-of-job byte directly.
void sendJobStart(Session& session) {
  putText(session, printerChannel, std::string(2, endOfJobByte));
  putText(session, printerChannel, jobStartCommand(session));
  putText(session, printerChannel, std::string(1, endOfJobByte));
}

}  // namespace

void sendPostScriptFile(Session& session, const std::string& inputName) {
  openChannel(session, inputName, jobInputChannel, defaultRecordLength, ChannelMode::binary);
  ScreenReporter screen(session);
  sendPostScriptJob(session, screen);
}

// Binary mode: line ends and the byte 26 are data here, sent like any other.
// A PDF is converted before the printer line opens, so that one that cannot
// be converted leaves the printer alone.
bool sendPostScriptJob(Session& session, OperationReporter& reporter) {
  std::string chunk = readBytes(session, chunkSize, jobInputChannel);
  std::unique_ptr<ConvertedPdf> converted;
  if (session.settings.pdfHandling != PdfHandling::raw && beginsAsPdf(chunk)) {
    converted = convertPdf(session, chunk, reporter);
    if (!converted) {
      closeChannel(session, {jobInputChannel});
      return false;
    }
    chunk = converted->read(chunkSize);
  }
  // What goes to the printer: the file's own bytes, or the PostScript made
  // of it when it is a PDF. Either way in chunks of the same size.
  const auto nextChunk = [&] {
    return converted ? converted->read(chunkSize) : readBytes(session, chunkSize, jobInputChannel);
  };
  if (!connectJob(session, reporter)) return true;
  JobOnPrinter job(session);
  sendJobStart(session);
  pause(session, 2);
  startSending(session, reporter, converted ? std::optional<std::uint64_t>(converted->size()) : std::nullopt);
  const BodyProgress body(session);
  for (; !chunk.empty(); chunk = nextChunk()) {
    putText(session, printerChannel, chunk);
    reporter.sent(chunk, body.now());
    watchPrinterMessages(session, reporter);
  }
  finishJob(session, reporter, body, job);
  return true;
}

}  // namespace pagewerk
