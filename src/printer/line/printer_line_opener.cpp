#include "printer/line/printer_line_opener.hpp"

#include "console/failure.hpp"
#include "console/session.hpp"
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
    // is no port at all.
    if (port.buffers().connectionLost()) raiseFailure(port.buffers().openFailure());
    if (session.clock.now() >= deadline) raiseFailure(failure::deviceTimeout);
    session.keyboard.pollForBreak();
    port.waitForChange(seen, deadline);
  }
}

}  // namespace

std::unique_ptr<Channel> PrinterLineOpener::open(std::string_view deviceName, std::string_view, int) {
  if (deviceName != "COM1") raiseFailure(failure::deviceUnavailable);
  std::unique_ptr<SerialPort> port = ports_.openFirstSerialPort();
  try {
    waitForDataSetReady(session_, *port);
  } catch (...) {
    port->close();
    throw;
  }
  return std::make_unique<PrinterLine>(session_, std::move(port));
}

}  // namespace pagewerk
