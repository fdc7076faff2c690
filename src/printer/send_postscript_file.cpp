#include "printer/send_postscript_file.hpp"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "console/answers/pause.hpp"
#include "console/files/channels.hpp"
#include "console/session.hpp"
#include "printer/pdf/pdf_conversion.hpp"
#include "printer/line/printer_commands.hpp"
#include "printer/job_body.hpp"
#include "printer/printer_job.hpp"
#include "printer/printer_job_abort.hpp"
#include "printer/line/printer_line.hpp"
#include "printer/line/printer_messages.hpp"
#include "printer/screen_reporter.hpp"

namespace pagewerk {

namespace {

// Small enough that the echo and the look at the printer's messages keep
// pace with the line.
constexpr std::size_t chunkSize = 60;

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
  // Enough of the file's start to tell a PDF, whose header may come after
  // other bytes; a file that is none goes from there as it is.
  // Read a chunk at a time, as every reader of channel 1 here does.
  // Once the file has ended, it is not read again.
  std::string head;
  bool ended = false;
  while (head.size() < pdfHeaderReach && !ended) {
    const std::string piece =
        readBytes(session, static_cast<int>(std::min(chunkSize, pdfHeaderReach - head.size())), jobInputChannel);
    ended = piece.empty();
    head += piece;
  }
  std::unique_ptr<ConvertedPdf> converted;
  if (session.settings.pdfHandling != PdfHandling::raw && beginsAsPdf(head)) {
    converted = convertPdf(session, head, reporter);
    if (!converted) {
      closeChannel(session, {jobInputChannel});
      return false;
    }
    head.clear();
  }
  // What goes to the printer: the file's own bytes, or the PostScript made
  // of it when it is a PDF. Either way in chunks of the same size.
  std::size_t headSent = 0;
  const auto nextChunk = [&] {
    if (headSent < head.size()) {
      std::string chunk = head.substr(headSent, chunkSize);
      headSent += chunk.size();
      if (chunk.size() == chunkSize || headSent < head.size() || ended) return chunk;
      // The file goes on after the head: the chunk is filled from there.
      return chunk + readBytes(session, static_cast<int>(chunkSize - chunk.size()), jobInputChannel);
    }
    if (converted) return converted->read(chunkSize);
    if (ended) return std::string();
    std::string chunk = readBytes(session, chunkSize, jobInputChannel);
    ended = chunk.empty();
    return chunk;
  };
  std::string chunk = nextChunk();
  if (!connectJob(session, reporter)) return true;
  JobOnPrinter job(session);
  sendJobStart(session);
  // A PDF's PostScript is the program's own, made for any level 2 printer:
  // compressed where the printer can take it unless the user says not.
  CompressionChoice compression(session, reporter, converted ? LineCompression::automatic : LineCompression::off);
  pause(session, 2);
  const std::optional<Compression> compressed = startSending(
      session, reporter, converted ? std::optional<std::uint64_t>(converted->size()) : std::nullopt, compression);
  const BodyProgress body(session);
  JobBody output(session, reporter, compressed);
  for (; !chunk.empty(); chunk = nextChunk()) {
    output.write(chunk);
    reporter.sent(chunk, body.now());
    watchPrinterMessages(session, reporter);
  }
  finishJob(session, reporter, body, output, job);
  return true;
}

}  // namespace pagewerk
