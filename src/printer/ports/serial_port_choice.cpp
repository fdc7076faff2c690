/*
 * Turns the kind of a parsed address into the factory for its port; the port itself is opened
 * later, through that factory.
 */
#include "printer/ports/serial_port_choice.hpp"

#include "printer/ports/network/network_port.hpp"
#include "printer/ports/termios_port.hpp"

namespace pagewerk {

std::unique_ptr<SerialPortFactory> serialPortFactoryFor(const PrinterAddress& address) {
  switch (address.kind) {
    case PrinterAddress::Kind::rfc2217:
      return std::make_unique<NetworkPortFactory>(NetworkPortFactory::Protocol::rfc2217, address.host, address.port);
    case PrinterAddress::Kind::rawTcp:
      return std::make_unique<NetworkPortFactory>(NetworkPortFactory::Protocol::rawTcp, address.host, address.port);
    case PrinterAddress::Kind::devicePath:
      // Leaves the switch for the return below, which also gives the function a result for a value
      // outside the enumerators.
      break;
  }
  return std::make_unique<TermiosPortFactory>(address.path);
}

}  // namespace pagewerk
