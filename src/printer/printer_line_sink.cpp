#include "printer/printer_line_sink.hpp"

#include "printer/printer_messages.hpp"
#include "printer/sending_screen.hpp"

namespace pagewerk {

void PrinterLineSink::textLineWritten(std::string_view piece) {
  // The printer got the whole piece; the window shows what fits on one row.
  echoSent(session_, piece.substr(0, echoWidth));
  showPrinterMessages(session_);
}

// No look at the printer here: the next text line's look comes soon enough.
void PrinterLineSink::pageEnded() { echoPageEnd(session_); }

}  // namespace pagewerk
