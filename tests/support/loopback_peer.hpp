#pragma once
// The other end of a network printer line in a test: a TCP listener on
// 127.0.0.1 with a port of its own choosing, serving one caller at a time.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace pagewerk::testing {

class LoopbackPeer {
 public:
  // backlog 0 and no accept: further callers hang in their connect.
  explicit LoopbackPeer(int backlog = 4);
  ~LoopbackPeer();
  LoopbackPeer(const LoopbackPeer&) = delete;
  LoopbackPeer& operator=(const LoopbackPeer&) = delete;

  std::uint16_t port() const { return port_; }
  // Callers that come after this get a receive window this small: a peer
  // that reads nothing then stops the line after a few kilobytes.
  void shrinkReceiveBuffer(int bytes) const;
  // Takes the next caller; false when none came within the time.
  bool accept(std::chrono::milliseconds within = std::chrono::seconds(5));
  void send(std::string_view bytes) const;
  // What the caller sent, until count bytes, a quiet time or its end.
  std::string receive(std::size_t count, std::chrono::milliseconds quiet = std::chrono::seconds(2)) const;
  // Everything until the caller closes (bounded by `within`).
  std::string receiveUntilClosed(std::chrono::milliseconds within = std::chrono::seconds(10)) const;
  // Closes the connection: with reset, as a process killed with unread input
  // does (RST); without, in order (FIN).
  void hangUp(bool reset);

 private:
  int listening_ = -1;
  int connection_ = -1;
  std::uint16_t port_ = 0;
};

// A loopback port nobody listens on: a connection to it is refused.
std::uint16_t refusingLoopbackPort();

// Fills a listener's queue of callers that nobody accepts, so that the next
// connect to it hangs (the kernel drops its SYN).
class HangingConnects {
 public:
  HangingConnects();
  ~HangingConnects();
  HangingConnects(const HangingConnects&) = delete;
  HangingConnects& operator=(const HangingConnects&) = delete;
  std::uint16_t port() const { return peer_.port(); }

 private:
  LoopbackPeer peer_{0};
  int fillers_[4] = {-1, -1, -1, -1};
};

}  // namespace pagewerk::testing
