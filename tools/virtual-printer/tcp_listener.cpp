/*
 * Turns a HOST:PORT text into a listening socket and hands out one connection at a time. The text
 * is split and checked first, then resolved, and the resulting addresses are tried in turn until
 * one listens. Both sockets are non-blocking, and a connection must be hung up before the next is
 * accepted.
 */
#include "tcp_listener.hpp"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace virtual_printer {

namespace {

struct HostAndPort {
  std::string host = "127.0.0.1";
  std::string port;
};

// Fills parts and returns false on a malformed address. "[::1]:9100" gives host "::1" and port
// "9100"; ":9100" and "9100" both keep the default host.
bool splitAddress(const std::string& where, HostAndPort& parts) {
  std::string port = where;
  if (!where.empty() && where.front() == '[') {
    const std::size_t close = where.find(']');
    if (close == std::string::npos || close + 1 >= where.size() || where[close + 1] != ':') return false;
    parts.host = where.substr(1, close - 1);
    port = where.substr(close + 2);
  } else if (const std::size_t colon = where.rfind(':'); colon != std::string::npos) {
    if (colon > 0) parts.host = where.substr(0, colon);
    port = where.substr(colon + 1);
  }
  // At most five digits, so stoi below cannot overflow; 99999 gets past this test and is refused
  // by the range check.
  if (port.empty() || port.size() > 5 || !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return false;
  }
  if (std::stoi(port) > 65535) return false;
  parts.port = port;
  return true;
}

std::string describe(const sockaddr_storage& address) {
  char text[INET6_ADDRSTRLEN] = {};
  if (address.ss_family == AF_INET6) {
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
    ::inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
    // Built piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) about
    // the copy inside "[" + std::string(...).
    std::string described(1, '[');
    described += text;
    described += "]:";
    described += std::to_string(ntohs(v6.sin6_port));
    return described;
  }
  const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
  ::inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
  return std::string(text) + ":" + std::to_string(ntohs(v4.sin_port));
}

}  // namespace

bool isListenAddress(const std::string& where) {
  HostAndPort parts;
  return splitAddress(where, parts);
}

TcpListener::TcpListener(const std::string& where) {
  HostAndPort parts;
  if (!splitAddress(where, parts)) throw std::runtime_error("--listen wants HOST:PORT");
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (const int error = ::getaddrinfo(parts.host.c_str(), parts.port.c_str(), &hints, &found); error != 0) {
    throw std::runtime_error("--listen " + where + ": " + ::gai_strerror(error));
  }
  // The first address that both binds and listens wins; setting listening_ ends the loop.
  for (const addrinfo* entry = found; entry != nullptr && listening_ < 0; entry = entry->ai_next) {
    const int fd = ::socket(entry->ai_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) continue;
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(fd, entry->ai_addr, entry->ai_addrlen) == 0 && ::listen(fd, 4) == 0) {
      listening_ = fd;
    } else {
      ::close(fd);
    }
  }
  ::freeaddrinfo(found);
  if (listening_ < 0) throw std::runtime_error("cannot listen on " + where + ": " + std::strerror(errno));
  sockaddr_storage bound{};
  socklen_t length = sizeof bound;
  ::getsockname(listening_, reinterpret_cast<sockaddr*>(&bound), &length);
  address_ = describe(bound);
}

TcpListener::~TcpListener() {
  hangUp();
  if (listening_ >= 0) ::close(listening_);
}

void TcpListener::accept() {
  // Further callers stay in the kernel's queue while one is served.
  if (connection_ >= 0) return;
  // With nobody waiting this returns -1 at once, which leaves connection_ meaning "none".
  connection_ = ::accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
}

// May be called with no connection open. The reset to -1 is what lets accept() take the next
// caller, and keeps a second call from closing a reused descriptor.
void TcpListener::hangUp() {
  if (connection_ >= 0) ::close(connection_);
  connection_ = -1;
}

}  // namespace virtual_printer
