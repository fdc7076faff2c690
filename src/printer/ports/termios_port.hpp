#pragma once
// The first serial port on a host device through termios: exclusive, raw,
// 9600 bits per second, 8 data bits, no parity, 1 stop bit, with a
// background thread that moves bytes between the device and the buffers.

#include <string>

#include "printer/ports/send_pacing.hpp"
#include "printer/ports/serial_port.hpp"
#include "printer/ports/system_console.hpp"

namespace pagewerk {

class TermiosPortFactory final : public SerialPortFactory {
 public:
  explicit TermiosPortFactory(std::string devicePath, std::string activeConsoleList = activeConsolesFile)
      : devicePath_(std::move(devicePath)), activeConsoleList_(std::move(activeConsoleList)) {}

  // Raises 68 for a missing device, one that is not a terminal, or the
  // system console; 70 when another program holds it; 57 when the settings
  // do not hold.
  std::unique_ptr<SerialPort> openFirstSerialPort() override;

 private:
  std::string devicePath_;
  std::string activeConsoleList_;
};

}  // namespace pagewerk
