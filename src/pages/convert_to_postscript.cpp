#include "pages/convert_to_postscript.hpp"

#include "console/answers/answers.hpp"
#include "console/files/channels.hpp"
#include "console/print_item_text.hpp"
#include "console/screen/screen_output.hpp"
#include "console/session.hpp"
#include "pages/channel_lines.hpp"
#include "pages/page_stream.hpp"
#include "pages/print_style_menu.hpp"

namespace pagewerk {

namespace {

constexpr int inputChannel = 1;
constexpr int outputChannel = 2;
constexpr int doubleLine = 205;

void showFileBeingWritten(Session& session) {
  putText(session, repeatChar(20, doubleLine));
  putText(session, " FILE BEING WRITTEN ");
  putText(session, repeatChar(20, doubleLine));
  endLine(session);
}

}  // namespace

// A failure of any channel operation here is not trapped: it ends the program
// with the fatal report, which closes every open channel on the way out.
void convertToPostScript(Session& session, const std::string& inputName) {
  openChannel(session, inputName, inputChannel, defaultRecordLength, ChannelMode::input);
  const std::string outputName = inputString(session, "Output file name ", true);
  if (outputName.empty()) {
    closeChannel(session, {inputChannel});
    return;
  }
  openChannel(session, outputName, outputChannel, defaultRecordLength, ChannelMode::output);
  putLine(session, " Even though the output is only to a file, the size of print must");
  putLine(session, " be specified now so that the proper page-breaks can be calculated.");
  // The file is open from here, and the style menu has no way out but a
  // choice, so the file is always written to its end.
  PrintStyle style;
  choosePrintStyle(session, style);
  showFileBeingWritten(session);
  ChannelLineSource input(session, inputChannel);
  ChannelLineSink output(session, outputChannel);
  writePageStream(style, input, output, session.settings.textEncoding, session.settings.longLines);
  closeChannel(session, {inputChannel, outputChannel});
}

}  // namespace pagewerk
