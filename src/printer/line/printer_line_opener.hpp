#pragma once
// Opens "COM1:..." as the printer line: the first serial port from the
// factory, then up to 5000 ms for Data Set Ready (failure 24, nothing left
// open). Installed in the session by main; tests install one over an
// in-memory line.

#include "console/files/channel.hpp"
#include "printer/ports/serial_port.hpp"

namespace pagewerk {

class Session;

class PrinterLineOpener final : public DeviceOpener {
 public:
  PrinterLineOpener(Session& session, SerialPortFactory& ports) : session_(session), ports_(ports) {}

  // Any device but COM1 is absent (68); the device string's settings are the
  // fixed ones of the printer line, so it is not parsed further.
  std::unique_ptr<Channel> open(std::string_view deviceName, std::string_view typedName, int recordLength) override;

 private:
  Session& session_;
  SerialPortFactory& ports_;
};

}  // namespace pagewerk
