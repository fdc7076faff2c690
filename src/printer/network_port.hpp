#pragma once
// The first serial port reached over the network: a serial device server
// (RFC 2217) or a raw TCP port. Opening resolves the host name at once
// (68 when it does not resolve) and connects in the background; until the
// connection stands and is set up, Data Set Ready counts as off, so the
// printer line's wait for it at open (5000 ms, the break key looked at)
// bounds the connection too. A refused or reset connection is the device
// going away for good.

#include <cstdint>
#include <string>

#include "printer/serial_port.hpp"

namespace pagewerk {

// How long each answer of the RFC 2217 set-up is waited for.
inline constexpr Milliseconds comPortAnswerWait{1000};

class NetworkPortFactory final : public SerialPortFactory {
 public:
  enum class Protocol { rfc2217, rawTcp };
  NetworkPortFactory(Protocol protocol, std::string host, std::uint16_t port)
      : protocol_(protocol), host_(std::move(host)), port_(port) {}

  // Raises 68 for a name that does not resolve, 24 when the name service
  // cannot be reached now (try again), 7 when memory runs out.
  std::unique_ptr<SerialPort> openFirstSerialPort() override;

 private:
  Protocol protocol_;
  std::string host_;
  std::uint16_t port_;
};

}  // namespace pagewerk
