#pragma once
// A session on the real clock whose first serial port is a host device (a
// pseudo-terminal in every test), through the termios port, or any other
// real port (the network port).

#include <memory>
#include <string>

#include "console/files/channels.hpp"
#include "console/session.hpp"
#include "printer/line/printer_line.hpp"
#include "printer/line/printer_line_opener.hpp"
#include "printer/ports/termios_port.hpp"
#include "support/test_session.hpp"

namespace pagewerk::testing {

struct RealLineFixture {
  explicit RealLineFixture(const std::string& devicePath)
      : ports(std::make_unique<TermiosPortFactory>(devicePath, (drive.path() / "no-consoles").string())) {
    session.devices = &opener;
  }
  explicit RealLineFixture(std::unique_ptr<SerialPortFactory> factory) : ports(std::move(factory)) {
    session.devices = &opener;
  }
  void openLine() {
    openChannel(session, printerDeviceString, printerChannel, printerRecordLength, ChannelMode::randomAccess);
  }

  TempDir drive;
  FakeClock keyClock;
  TestTerminal terminal{keyClock};
  SteadyClock clock;
  std::unique_ptr<SerialPortFactory> ports;
  Session session{terminal, clock, Settings{}};
  PrinterLineOpener opener{session, *ports};
};

}  // namespace pagewerk::testing
