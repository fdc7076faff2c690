#include "printer/screen_reporter.hpp"

#include <cstdint>

#include "console/answers/answers.hpp"
#include "console/screen/screen_output.hpp"
#include "console/session.hpp"
#include "pages/print_style_menu.hpp"
#include "printer/line/connect_printer.hpp"
#include "printer/sending_screen.hpp"

namespace pagewerk {

namespace {

std::string clipped(std::string_view text) { return std::string(text.substr(0, echoWidth)); }

}  // namespace

// After a conversion the cursor stands at the start of the row below its
// status (on a terminal) or of the line after it (in a transcript): the
// connection dialogue starts on a row of its own either way.
bool ScreenReporter::connect() {
  std::int16_t connected = 0;
  connectPrinter(session_, connected);
  return connected != 0;
}

PrintStyle ScreenReporter::chooseStyle() {
  PrintStyle style;
  choosePrintStyle(session_, style);
  return style;
}

void ScreenReporter::conversionStatus(std::string_view status) {
  if (!conversionShown_) {
    showSendingScreen(session_);
    conversionShown_ = true;
  }
  std::string text = clipped(status);
  if (text == statusShown_) return;
  if (session_.screenIsTranscript()) {
    // There the row is not written over: each update is a line of its own.
    putLine(session_, text);
    statusShown_ = text;
    return;
  }
  const std::size_t width = text.size();
  // Blanks over what a longer line before left behind.
  if (text.size() < statusShown_.size()) text.append(statusShown_.size() - text.size(), ' ');
  locate(session_, progressWindowTop, 1);
  putText(session_, text);
  statusShown_ = text.substr(0, width);
  // The row is rewritten in place; whatever comes next (the connection
  // dialogue, a reason, "*Break*") starts on the row below it, not glued to
  // the status.
  locate(session_, progressWindowTop + 1, 1);
}

void ScreenReporter::notConverted(std::string_view reason) {
  // A line of its own after the status, as in a transcript; on a terminal
  // the cursor already waits at the start of the row below the status.
  if (!conversionShown_ || session_.screenIsTranscript()) endLine(session_);
  // Whole, wrapped by the screen: a reason cut at the row's end says nothing.
  putLine(session_, "This PDF cannot be converted: " + std::string(reason));
  inputString(session_, "Press return to continue", false);
}

void ScreenReporter::sendingStarts(std::optional<std::uint64_t>) { showSendingScreen(session_); }

void ScreenReporter::sent(std::string_view shown, const SendProgress&) { echoSent(session_, shown); }

void ScreenReporter::pageEnded() { echoPageEnd(session_); }

void ScreenReporter::compressedSoFar(std::string_view name, std::optional<int> percent) {
  showCompression(session_, name, percent);
}

void ScreenReporter::localeEncodingDecodes(std::string_view encodingName) {
  showLocaleEncoding(session_, encodingName);
}

void ScreenReporter::messageReceived(std::string_view message) { showPrinterMessage(session_, message); }

void ScreenReporter::resetStarts() {
  putLine(session_, " Many programs change the state of a Postscript printer in ways");
  putLine(session_, " that cannot be undone. If the printer fails to work as expected");
  putLine(session_, " after this option is finished, you might try it a second time,");
  putLine(session_, " but after that, a power down and up is probably necessary.");
}

// The prompt lands where the messages left the cursor: at the foot of the
// message window after an answer, below the warning when there was none.
void ScreenReporter::resetDone() { inputString(session_, "Press return to continue", false); }

}  // namespace pagewerk
