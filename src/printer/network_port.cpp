#include "printer/network_port.hpp"

#include <linux/sockios.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <fcntl.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "console/failure.hpp"
#include "printer/line_protocol.hpp"
#include "printer/port_background.hpp"
#include "printer/send_pacing.hpp"

namespace pagewerk {

namespace {

using RealClock = std::chrono::steady_clock;

struct SocketAddress {
  int family = 0;
  sockaddr_storage address{};
  socklen_t length = 0;
};

std::int16_t lookupFailureNumber(int error) {
  switch (error) {
    case EAI_AGAIN: return failure::deviceTimeout;
    case EAI_MEMORY: return failure::outOfMemory;
    default: return failure::deviceUnavailable;
  }
}

// A name lookup on a thread of its own: getaddrinfo cannot be broken off,
// so a port closed in the meantime (time-out, break key) stops waiting for
// it and the lookup ends by itself, holding its own share of the result.
class NameLookup {
 public:
  // Raises 67 when there is no pipe to say it is done.
  NameLookup() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) raiseFailure(failure::tooManyFiles);
    doneRead_.reset(ends[0]);
    doneWrite_.reset(ends[1]);
  }
  // Readable once the lookup is over.
  int doneFd() const { return doneRead_.get(); }

  // Runs on its own thread; the thread keeps the lookup alive.
  static void run(const std::shared_ptr<NameLookup>& lookup, const std::string& host, std::uint16_t port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const int error = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
    std::vector<SocketAddress> addresses;
    for (const addrinfo* entry = error == 0 ? found : nullptr; entry != nullptr; entry = entry->ai_next) {
      if (entry->ai_addrlen > sizeof(sockaddr_storage)) continue;
      SocketAddress address;
      address.family = entry->ai_family;
      std::memcpy(&address.address, entry->ai_addr, entry->ai_addrlen);
      address.length = entry->ai_addrlen;
      addresses.push_back(address);
    }
    if (found != nullptr) ::freeaddrinfo(found);
    {
      std::lock_guard lock(lookup->mutex_);
      lookup->failure_ = error != 0 ? lookupFailureNumber(error)
                         : addresses.empty() ? failure::deviceUnavailable
                                             : 0;
      lookup->addresses_ = std::move(addresses);
    }
    const char token = 1;
    [[maybe_unused]] auto ignored = ::write(lookup->doneWrite_.get(), &token, 1);
  }

  // Once doneFd() is readable: 0 and the addresses, or the failure number.
  std::int16_t failure() {
    std::lock_guard lock(mutex_);
    return failure_;
  }
  std::vector<SocketAddress> addresses() {
    std::lock_guard lock(mutex_);
    return addresses_;
  }

 private:
  FileDescriptor doneRead_, doneWrite_;
  std::mutex mutex_;
  std::int16_t failure_ = 0;
  std::vector<SocketAddress> addresses_;
};

class NetworkPort final : public SerialPort {
 public:
  NetworkPort(std::string host, std::uint16_t port, std::unique_ptr<LineProtocol> protocol)
      : host_(std::move(host)), port_(port), protocol_(std::move(protocol)) {
    // Until the connection stands and is set up, the device is not ready.
    buffers_.reset(ModemLines{false, false});
    background_.start([this] { run(); });
  }
  ~NetworkPort() override { close(); }

  LineBuffers& buffers() override { return buffers_; }
  std::size_t heldByDevice() override;
  void sendingQueued() override { background_.wake(); }
  void waitForChange(TimePoint deadline) override { PortBackground::waitForChange(buffers_, deadline); }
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
    lookup = std::make_shared<NameLookup>();
    std::thread([lookup, host = host_, port = port_] { NameLookup::run(lookup, host, port); }).detach();
  } catch (const Failure& failed) {
    lose(failed.number());
    return false;
  } catch (...) {
    lose(failure::outOfMemory);
    return false;
  }
  for (;;) {
    pollfd watched[2] = {{background_.wakeFd(), POLLIN, 0}, {lookup->doneFd(), POLLIN, 0}};
    if (::poll(watched, 2, -1) < 0 && errno != EINTR) return false;
    if (watched[0].revents & POLLIN) background_.takeWakeups();
    if (background_.stopping()) return false;
    if (watched[1].revents & POLLIN) break;
  }
  if (const std::int16_t failed = lookup->failure(); failed != 0) {
    lose(failed);
    return false;
  }
  addresses_ = lookup->addresses();
  return true;
}

bool NetworkPort::waitUntilConnected(int fd) {
  for (;;) {
    pollfd watched[2] = {{background_.wakeFd(), POLLIN, 0}, {fd, POLLOUT, 0}};
    if (::poll(watched, 2, -1) < 0 && errno != EINTR) return false;
    if (watched[0].revents & POLLIN) background_.takeWakeups();
    if (background_.stopping()) return false;
    if (watched[1].revents) {
      int error = 0;
      socklen_t length = sizeof error;
      return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
    }
  }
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

bool NetworkPort::receive() {
  char bytes[4096];
  std::string data, replies;
  for (;;) {
    const ssize_t got = ::recv(connection_.get(), bytes, sizeof bytes, MSG_DONTWAIT);
    if (got > 0) {
      protocol_->received(std::string_view(bytes, static_cast<std::size_t>(got)), RealClock::now(), data, replies);
      continue;
    }
    buffers_.received(data);
    outgoing_ += replies;
    outgoingCount_.store(outgoing_.size());
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) return true;
    return false;  // closed or reset by the other end
  }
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
  std::unique_ptr<LineProtocol> protocol =
      protocol_ == Protocol::rfc2217 ? rfc2217Protocol(comPortAnswerWait) : rawTcpProtocol();
  return std::make_unique<NetworkPort>(host_, port_, std::move(protocol));
}

}  // namespace pagewerk
