#include "printer/print_text_file.hpp"

#include <string>

#include "console/answers/pause.hpp"
#include "console/files/channels.hpp"
#include "console/session.hpp"
#include "pages/channel_lines.hpp"
#include "pages/page_stream.hpp"
#include "pages/print_style_menu.hpp"
#include "printer/line/printer_commands.hpp"
#include "printer/printer_job.hpp"
#include "printer/line/printer_line.hpp"
#include "printer/printer_line_sink.hpp"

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

// Once connected, the error trap is disarmed: a failure on the line or in
// the file ends the program with the fatal report, which closes the channels.
void printTextFile(Session& session, const std::string& inputName) {
  if (!openJob(session, inputName, ChannelMode::input)) return;
  sendJobStart(session);
  PrintStyle style;
  choosePrintStyle(session, style);
  pause(session, 2);
  startSending(session);
  ChannelLineSource input(session, jobInputChannel);
  PrinterLineSink output(session, printerChannel);
  writePageStream(style, input, output, session.settings.textEncoding);
  finishJob(session);
  pause(session, 2);
}

}  // namespace pagewerk
