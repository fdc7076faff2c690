#pragma once
// The first serial port reached over the network: a serial device server
// (RFC 2217) or a raw TCP port. Opening looks the name up and connects in
// the background; until the connection stands and is set up, Data Set
// Ready counts as off, so the printer line's wait for it at open (5000 ms,
// the break key looked at) bounds the lookup and the connection too. A
// name that does not resolve ends that wait with 68, a refused connection
// with 24; a connection closed or reset later is the device going away
// for good.

#include <cstdint>
#include <string>

#include "printer/ports/serial_port.hpp"

namespace pagewerk {

// How long each answer of the RFC 2217 set-up is waited for.
inline constexpr Milliseconds comPortAnswerWait{1000};

class NetworkPortFactory final : public SerialPortFactory {
 public:
  enum class Protocol { rfc2217, rawTcp };
  NetworkPortFactory(Protocol protocol, std::string host, std::uint16_t port)
      : protocol_(protocol), host_(std::move(host)), port_(port) {}

  // Raises 67 or 7 when no background can be started. What the lookup and
  // the connection come to is reported through the port's buffers: 68 for
  // a name that does not resolve, 24 for a refused connection or a name
  // service that cannot be reached now (try again).
  std::unique_ptr<SerialPort> openFirstSerialPort() override;

 private:
  Protocol protocol_;
  std::string host_;
  std::uint16_t port_;
};

}  // namespace pagewerk
