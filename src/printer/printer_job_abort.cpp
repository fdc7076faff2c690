#include "printer/printer_job_abort.hpp"

#include <string>

#include "console/session.hpp"
#include "printer/line/language_level.hpp"
#include "printer/line/printer_commands.hpp"
#include "printer/line/printer_line.hpp"

namespace pagewerk {

PrinterLine* openPrinterLine(Session& session) {
  return dynamic_cast<PrinterLine*>(session.channels.find(printerChannel));
}

void endBrokenOffJob(Session& session) noexcept {
  // Whatever broke the job off may have been the printer going away.
  forgetPrinter(session);
  PrinterLine* line = openPrinterLine(session);
  if (!line || line->handedOver() == 0) return;
  line->abandonQueued(std::string{interruptByte, endOfJobByte});
}

}  // namespace pagewerk
