/*
 * Plays the far end of a TCP connection: the constructor binds and listens, accept() puts a caller
 * in connection_, and send(), the receive calls and hangUp() work on that one. A successful
 * accept() therefore comes before any exchange, and the next one closes the earlier connection.
 * Waiting for callers or data goes through poll(), so a silent program cannot hang the test.
 */
#include "support/loopback_peer.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace pagewerk::testing {

namespace {

sockaddr_in loopback(std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// Listening is left to the caller, which lets refusingLoopbackPort() obtain a port that never
// listened.
int boundSocket(std::uint16_t& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = loopback(0);
  socklen_t length = sizeof address;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error("no loopback port");
  }
  port = ntohs(address.sin_port);
  return fd;
}

// Also true at end of stream or on an error, so the recv() that follows has to tell these from
// data.
bool readable(int fd, std::chrono::milliseconds within) {
  pollfd watched{fd, POLLIN, 0};
  return ::poll(&watched, 1, static_cast<int>(within.count())) > 0;
}

}  // namespace

LoopbackPeer::LoopbackPeer(int backlog) {
  listening_ = boundSocket(port_);
  if (::listen(listening_, backlog) != 0) throw std::runtime_error("cannot listen");
}

void LoopbackPeer::shrinkReceiveBuffer(int bytes) const {
  // Accepted sockets inherit the size from the listening one.
  if (::setsockopt(listening_, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes) != 0) {
    throw std::runtime_error("cannot set the receive buffer");
  }
}

LoopbackPeer::~LoopbackPeer() {
  if (connection_ >= 0) ::close(connection_);
  ::close(listening_);
}

bool LoopbackPeer::accept(std::chrono::milliseconds within) {
  if (!readable(listening_, within)) return false;
  if (connection_ >= 0) ::close(connection_);
  connection_ = ::accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC);
  return connection_ >= 0;
}

void LoopbackPeer::send(std::string_view bytes) const {
  // MSG_NOSIGNAL makes a closed connection an error here instead of a SIGPIPE that would kill the
  // test process.
  if (::send(connection_, bytes.data(), bytes.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(bytes.size())) {
    throw std::runtime_error("the caller took nothing");
  }
}

std::string LoopbackPeer::receive(std::size_t count, std::chrono::milliseconds quiet) const {
  std::string bytes;
  // The quiet time starts anew with each chunk, so the whole call may last longer than that.
  while (bytes.size() < count && readable(connection_, quiet)) {
    char chunk[4096];
    // Never takes more than asked: a count of 5000 allows at most 4096 and then the remaining 904,
    // and later bytes stay for the next call.
    const ssize_t got = ::recv(connection_, chunk, std::min(sizeof chunk, count - bytes.size()), 0);
    if (got <= 0) break;
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
  return bytes;
}

std::string LoopbackPeer::receiveUntilClosed(std::chrono::milliseconds within) const {
  std::string bytes;
  const auto giveUp = std::chrono::steady_clock::now() + within;
  // The limit covers the whole call, so a caller that keeps sending is cut off too.
  while (std::chrono::steady_clock::now() < giveUp) {
    if (!readable(connection_, std::chrono::milliseconds(50))) continue;
    char chunk[4096];
    const ssize_t got = ::recv(connection_, chunk, sizeof chunk, 0);
    if (got <= 0) break;
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
  return bytes;
}

void LoopbackPeer::hangUp(bool reset) {
  if (connection_ < 0) return;
  if (reset) {
    // Lingering switched on with a time of zero makes close() drop unsent data and send a reset.
    const linger abort{1, 0};
    ::setsockopt(connection_, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
  }
  ::close(connection_);
  connection_ = -1;
}

std::uint16_t refusingLoopbackPort() {
  std::uint16_t port = 0;
  ::close(boundSocket(port));
  return port;
}

HangingConnects::HangingConnects() {
  const sockaddr_in address = loopback(peer_.port());
  // Non-blocking, so a connect that finds the queue full returns at once and stays pending; its
  // result is of no interest.
  for (int& filler : fillers_) {
    filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    ::connect(filler, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  }
}

HangingConnects::~HangingConnects() {
  for (int filler : fillers_) {
    if (filler >= 0) ::close(filler);
  }
}

}  // namespace pagewerk::testing
