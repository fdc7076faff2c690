#pragma once
// The serial-port implementation that an address of the first serial port
// calls for: termios for a device path, the network port for the others.

#include <memory>

#include "printer/printer_address.hpp"
#include "printer/serial_port.hpp"

namespace pagewerk {

std::unique_ptr<SerialPortFactory> serialPortFactoryFor(const PrinterAddress& address);

}  // namespace pagewerk
