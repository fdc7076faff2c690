#include "printer/line/printer_line_opener.hpp"

#include "console/failure.hpp"
#include "console/screen/screen_output.hpp"
#include "console/session.hpp"
#include "printer/line/language_level.hpp"
#include "printer/line/printer_line.hpp"

namespace pagewerk {

namespace {

void waitForDataSetReady(Session& session, SerialPort& port) {
  const TimePoint deadline = session.clock.now() + openWait;
  for (;;) {
    const std::uint64_t seen = port.buffers().changeCount();
    if (port.buffers().modemLines().dataSetReady) return;
    // A connection refused is a printer not there yet, like one whose Data
    // Set Ready stays off, only known sooner; a name that does not resolve
    // is no port at all. A device that cannot carry the line as set up is
    // not there either, and the dialogue shows why in one line.
    if (port.buffers().connectionLost()) {
      if (const std::string why = port.buffers().setUpRefusal(); !why.empty()) putLine(session, why);
      raiseFailure(port.buffers().openFailure());
    }
    if (session.clock.now() >= deadline) raiseFailure(failure::deviceTimeout);
    session.keyboard.pollForBreak();
    port.waitForChange(seen, deadline);
  }
}

}  // namespace

std::unique_ptr<Channel> PrinterLineOpener::open(std::string_view deviceName, std::string_view, int) {
  if (deviceName != "COM1") raiseFailure(failure::deviceUnavailable);
  std::unique_ptr<SerialPort> port;
  try {
    port = ports_.openFirstSerialPort();
    waitForDataSetReady(session_, *port);
  } catch (...) {
    // Whatever answered on the line before may not be there any more.
    forgetPrinter(session_);
    if (port) port->close();
    throw;
  }
  return std::make_unique<PrinterLine>(session_, std::move(port));
}

}  // namespace pagewerk
