#pragma once
// What a network connection to the printer carries on top of TCP: raw
// bytes (a printer's raw port, a device server in raw mode) or Telnet with
// the COM port option (a device server speaking RFC 2217). The network port
// (network_port.hpp) moves the bytes; a protocol says what they mean.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "printer/ports/line_buffers.hpp"

namespace pagewerk {

class LineProtocol {
 public:
  using Clock = std::chrono::steady_clock;
  virtual ~LineProtocol() = default;

  // Sent as soon as the connection stands.
  virtual std::string opening(Clock::time_point now) = 0;
  // What the server sent: the printer's bytes go to data, what the protocol
  // answers to replies.
  virtual void received(std::string_view bytes, Clock::time_point now, std::string& data, std::string& replies) = 0;
  // The printer's bytes on their way out, as the connection carries them.
  virtual void encode(std::string_view data, std::string& out) = 0;
  // Looks at the clock; deadline() says when it must next be called.
  virtual void tick(Clock::time_point now) = 0;
  virtual std::optional<Clock::time_point> deadline() const = 0;
  // Nothing while the connection is still being set up, nor after the
  // server refused the set-up.
  virtual std::optional<ModemLines> modemLines() const = 0;
  // Why the server's port cannot carry the printer line, in one line; empty
  // while nothing speaks against it.
  virtual std::string refusal() const { return {}; }
};

// The bytes as they are; no modem lines (Clear To Send and Data Set Ready on).
std::unique_ptr<LineProtocol> rawTcpProtocol();
// Telnet with the COM port option; each answer of the set-up is waited for
// at most answerWait. server (HOST:PORT) names it when it speaks no Telnet.
std::unique_ptr<LineProtocol> rfc2217Protocol(std::chrono::milliseconds answerWait, std::string server);

}  // namespace pagewerk
