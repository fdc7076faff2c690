#include "printer/ports/network/network_port.hpp"

#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <vector>

#include "console/failure.hpp"
#include "printer/ports/network/line_protocol.hpp"
#include "printer/ports/network/name_lookup.hpp"
#include "printer/ports/port_background.hpp"
#include "printer/ports/send_pacing.hpp"

namespace pagewerk {

namespace {

using RealClock = std::chrono::steady_clock;

// The most the port keeps of what it is to send when the server does not
// take it: the paced data is at most a few bytes, and a set-up's answers are
// a few dozen.
constexpr std::size_t repliesHeld = 4096;

class NetworkPort final : public SerialPort {
 public:
  NetworkPort(std::string host, std::uint16_t port, std::unique_ptr<LineProtocol> protocol)
      : host_(std::move(host)), port_(port), protocol_(std::move(protocol)) {
    // Until the connection stands and is set up, the device is not ready.
    buffers_.reset(ModemLines{false, false});
    background_.start(buffers_, [this] { run(); });
  }
  ~NetworkPort() override { close(); }

  LineBuffers& buffers() override { return buffers_; }
  std::size_t heldByDevice() override;
  void sendingQueued() override { background_.wake(); }
  void waitForChange(std::uint64_t seen, TimePoint deadline) override {
    PortBackground::waitForChange(buffers_, seen, deadline);
  }
  void close() override;

 private:
  void run();
  bool resolve();
  bool connect();
  bool waitUntilConnected(int fd);
  void exchange();
  bool receive();
  bool flush();
  void takeQueued(SendPacing& pacing);
  void lose(std::int16_t openFailure = failure::deviceTimeout);

  LineBuffers buffers_;
  std::string host_;
  std::uint16_t port_;
  std::vector<SocketAddress> addresses_;
  std::unique_ptr<LineProtocol> protocol_;
  FileDescriptor connection_;
  // The connected socket as the program's thread sees it (-1 before).
  std::atomic<int> connected_{-1};
  // Bytes taken from the transmit buffer that the socket has not accepted yet.
  std::string outgoing_;
  std::atomic<std::size_t> outgoingCount_{0};
  PortBackground background_;
};

std::size_t NetworkPort::heldByDevice() {
  std::size_t held = outgoingCount_.load();
  // What the socket holds that the other end has not taken yet.
  int unsent = 0;
  const int fd = connected_.load();
  if (fd >= 0 && ::ioctl(fd, SIOCOUTQ, &unsent) == 0 && unsent > 0) held += static_cast<std::size_t>(unsent);
  return held;
}

void NetworkPort::lose(std::int16_t openFailure) {
  buffers_.dropQueued();
  buffers_.markConnectionLost(openFailure);
}

bool NetworkPort::resolve() {
  std::shared_ptr<NameLookup> lookup;
  try {
    lookup = NameLookup::start(host_, port_);
  } catch (const Failure& failed) {
    lose(failed.number());
    return false;
  } catch (...) {
    lose(failure::outOfMemory);
    return false;
  }
  if (background_.waitFor(lookup->doneFd(), POLLIN) == 0) return false;
  if (const std::int16_t failed = lookup->failure(); failed != 0) {
    lose(failed);
    return false;
  }
  addresses_ = lookup->addresses();
  return true;
}

bool NetworkPort::waitUntilConnected(int fd) {
  if (background_.waitFor(fd, POLLOUT) == 0) return false;
  int error = 0;
  socklen_t length = sizeof error;
  return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
}

// Tries each address in turn; the printer line's wait at open bounds the
// time, and closing the port ends a connection attempt that hangs.
bool NetworkPort::connect() {
  for (const SocketAddress& address : addresses_) {
    FileDescriptor attempt(::socket(address.family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (attempt.get() < 0) continue;
    const int started = ::connect(attempt.get(), reinterpret_cast<const sockaddr*>(&address.address), address.length);
    if (started != 0 && errno != EINPROGRESS) continue;
    if (started != 0 && !waitUntilConnected(attempt.get())) {
      if (background_.stopping()) return false;
      continue;
    }
    // The bytes go out paced a few at a time: none should wait for an
    // acknowledgement to be gathered with the next.
    const int on = 1;
    ::setsockopt(attempt.get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    connection_.reset(attempt.release());
    return true;
  }
  return false;
}

// One read a pass: a peer that sends without pause must not keep the thread
// from its other work (sending, being stopped), and what it sent goes on at
// once to the 512-byte receive buffer, which loses what does not fit, as a
// serial line's does. Nothing here grows with what the peer sends.
bool NetworkPort::receive() {
  char bytes[4096];
  const ssize_t got = ::recv(connection_.get(), bytes, sizeof bytes, MSG_DONTWAIT);
  // What the calls below do to errno must not change what recv said.
  const int error = errno;
  if (got > 0) {
    std::string data, replies;
    protocol_->received(std::string_view(bytes, static_cast<std::size_t>(got)), RealClock::now(), data, replies);
    buffers_.received(data);
    // Answers to a server that takes nothing are dropped once a few are
    // waiting: it cannot be negotiating with a client it does not hear.
    if (outgoing_.size() + replies.size() <= repliesHeld) outgoing_ += replies;
    outgoingCount_.store(outgoing_.size());
    return true;
  }
  if (got < 0 && (error == EAGAIN || error == EINTR)) return true;
  return false;  // closed or reset by the other end
}

bool NetworkPort::flush() {
  while (!outgoing_.empty()) {
    const ssize_t sent = ::send(connection_.get(), outgoing_.data(), outgoing_.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (sent < 0) {
      if (errno == EAGAIN || errno == EINTR) break;
      return false;
    }
    outgoing_.erase(0, static_cast<std::size_t>(sent));
  }
  outgoingCount_.store(outgoing_.size());
  return true;
}

void NetworkPort::takeQueued(SendPacing& pacing) {
  const std::size_t allowance = pacing.allowance(RealClock::now());
  if (allowance == 0) return;
  const std::string bytes = buffers_.peekQueued(allowance);
  if (bytes.empty()) return;
  protocol_->encode(bytes, outgoing_);
  outgoingCount_.store(outgoing_.size());
  buffers_.consumeQueued(bytes.size());
  pacing.handedOn(bytes.size());
}

void NetworkPort::exchange() {
  SendPacing pacing;
  outgoing_ = protocol_->opening(RealClock::now());
  while (!background_.stopping()) {
    const auto now = RealClock::now();
    protocol_->tick(now);
    if (std::string why = protocol_->refusal(); !why.empty()) {
      buffers_.dropQueued();
      buffers_.markSetUpRefused(std::move(why));
      return;
    }
    const std::optional<ModemLines> lines = protocol_->modemLines();
    if (lines) buffers_.setModemLines(*lines);
    const bool mayTransmit = lines && lines->bothOn();
    if (mayTransmit && outgoing_.empty()) {
      takeQueued(pacing);
    } else if (!mayTransmit) {
      pacing.stood(now);
    }
    if (!flush()) return lose();

    int timeout = -1;
    if (const auto deadline = protocol_->deadline()) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - now).count();
      timeout = static_cast<int>(std::max<long long>(left, 0));
    }
    // Paced sending: look again when the next few bytes are due.
    if (mayTransmit && buffers_.queuedCount() > 0) timeout = timeout < 0 ? 2 : std::min(timeout, 2);
    const short events = static_cast<short>(POLLIN | (outgoing_.empty() ? 0 : POLLOUT));
    pollfd watched[2] = {{background_.wakeFd(), POLLIN, 0}, {connection_.get(), events, 0}};
    if (::poll(watched, 2, timeout) < 0 && errno != EINTR) return lose();
    if (watched[0].revents & POLLIN) background_.takeWakeups();
    if ((watched[1].revents & (POLLIN | POLLHUP | POLLERR)) && !receive()) return lose();
  }
}

void NetworkPort::run() {
  if (!resolve()) return;
  if (!connect()) {
    if (!background_.stopping()) lose();
    return;
  }
  connected_.store(connection_.get());
  exchange();
}

void NetworkPort::close() {
  background_.stop();
  if (connection_.get() < 0) return;
  const int fd = connection_.get();
  connected_.store(-1);
  // The end of what was sent, then whatever the printer still says is read
  // and dropped: closing a socket with unread bytes resets the connection,
  // and a device server may throw away what it has not yet passed on.
  ::shutdown(fd, SHUT_WR);
  const auto giveUp = RealClock::now() + std::chrono::milliseconds(500);
  char bytes[512];
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(giveUp - RealClock::now()).count();
    pollfd watched{fd, POLLIN, 0};
    if (left <= 0 || ::poll(&watched, 1, static_cast<int>(left)) <= 0) break;
    if (::recv(fd, bytes, sizeof bytes, MSG_DONTWAIT) <= 0) break;
  }
  connection_.reset();
}

}  // namespace

std::unique_ptr<SerialPort> NetworkPortFactory::openFirstSerialPort() {
  // The server as an address is written: an IPv6 literal in brackets.
  const std::string host = host_.find(':') == std::string::npos ? host_ : "[" + host_ + "]";
  std::unique_ptr<LineProtocol> protocol = protocol_ == Protocol::rfc2217
                                               ? rfc2217Protocol(comPortAnswerWait, host + ":" + std::to_string(port_))
                                               : rawTcpProtocol();
  return std::make_unique<NetworkPort>(host_, port_, std::move(protocol));
}

}  // namespace pagewerk
