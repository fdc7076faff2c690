#pragma once
// The serial-port implementation that an address of the first serial port
// calls for: termios for a device path, the network port for the others.

#include <memory>

#include "printer/ports/printer_address.hpp"
#include "printer/ports/serial_port.hpp"

namespace pagewerk {

std::unique_ptr<SerialPortFactory> serialPortFactoryFor(const PrinterAddress& address);

}  // namespace pagewerk
