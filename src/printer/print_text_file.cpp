#include "printer/print_text_file.hpp"

#include <string>

#include "console/answers/pause.hpp"
#include "console/files/channels.hpp"
#include "console/session.hpp"
#include "pages/channel_lines.hpp"
#include "pages/page_stream.hpp"
#include "printer/line/printer_commands.hpp"
#include "printer/line/printer_line.hpp"
#include "printer/job_body.hpp"
#include "printer/printer_job.hpp"
#include "printer/printer_job_abort.hpp"
#include "printer/printer_line_sink.hpp"
#include "printer/screen_reporter.hpp"

namespace pagewerk {

namespace {

// Three end-of-job bytes first, so that whatever job the printer was in the
// middle of is over before this one starts.
void sendJobStart(Session& session) {
  putText(session, printerChannel, std::string(3, endOfJobByte));
  putText(session, printerChannel, jobStartCommand(session));
  endLine(session, printerChannel);
  putText(session, printerChannel, std::string(1, endOfJobByte));
  endLine(session, printerChannel);
}

}  // namespace

void printTextFile(Session& session, const std::string& inputName) {
  openChannel(session, inputName, jobInputChannel, defaultRecordLength, ChannelMode::input);
  ScreenReporter screen(session);
  printTextJob(session, screen);
}

// Once connected, the error trap is disarmed: a failure on the line or in
// the file reaches the caller's way out, which closes the channels.
void printTextJob(Session& session, OperationReporter& reporter) {
  if (!connectJob(session, reporter)) return;
  JobOnPrinter job(session);
  sendJobStart(session);
  // A text job's stream stays as it always was unless the user asks.
  CompressionChoice compression(session, reporter, LineCompression::off);
  const PrintStyle style = reporter.chooseStyle();
  pause(session, 2);
  const std::optional<Compression> compressed = startSending(session, reporter, std::nullopt, compression);
  const BodyProgress body(session);
  JobBody bodyOutput(session, reporter, compressed);
  ChannelLineSource input(session, jobInputChannel);
  PrinterLineSink output(session, printerChannel, reporter, body, bodyOutput);
  writePageStream(style, input, output, session.settings.textEncoding, session.settings.longLines);
  finishJob(session, reporter, body, bodyOutput, job);
  pause(session, 2);
}

}  // namespace pagewerk
