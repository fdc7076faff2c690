#include "printer/printer_line_sink.hpp"

#include "console/session.hpp"
#include "pages/glyph_vector.hpp"
#include "printer/line/printer_messages.hpp"
#include "printer/operation_reporter.hpp"
#include "printer/job_body.hpp"
#include "printer/printer_job.hpp"
#include "printer/sending_screen.hpp"

namespace pagewerk {

void PrinterLineSink::line(std::initializer_list<std::string_view> items) {
  if (!output_.compressed()) {
    ChannelLineSink::line(items);
    return;
  }
  for (const std::string_view item : items) output_.write(item);
  output_.write("\r");
}

void PrinterLineSink::textLineWritten(std::string_view piece) {
  // The printer got the whole piece; the window shows what fits on one row.
  // A decoded piece is in the codes of the text font, one per character.
  const std::string_view shown = piece.substr(0, echoWidth);
  if (!reencoded_) {
    reporter_.sent(shown, body_.now());
  } else {
    reporter_.sent(glyphsOnScreen(shown), body_.now());
  }
  watchPrinterMessages(session_, reporter_);
}

// Said only where the locale's encoding decodes the text: a file of plain
// ASCII goes as it is in every encoding.
void PrinterLineSink::fontChosen(bool reencoded) {
  reencoded_ = reencoded;
  if (reencoded && session_.settings.textEncodingFromLocale) {
    reporter_.localeEncodingDecodes(textEncodingName(session_.settings.textEncoding));
  }
}

// No look at the printer here: the next text line's look comes soon enough.
void PrinterLineSink::pageEnded() { reporter_.pageEnded(); }

LentRoom PrinterLineSink::room(char* written, std::size_t size) { return LineSink::room(written, size); }

}  // namespace pagewerk
