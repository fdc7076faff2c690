/*
 * Resolves a host name on a detached thread and hands the result back through a mutex and a pipe.
 * The thread stores the failure number and the addresses under the lock and then writes one byte
 * to the pipe, so whoever polls the read end finds the result complete. Before that byte,
 * failure() still gives its initial 0, so it means nothing until the descriptor is readable.
 */
#include "printer/ports/network/name_lookup.hpp"

#include <fcntl.h>
#include <netdb.h>

#include <cstring>
#include <thread>

#include "console/failure.hpp"

namespace pagewerk {

namespace {

std::int16_t lookupFailureNumber(int error) {
  switch (error) {
    case EAI_AGAIN: return failure::deviceTimeout;
    case EAI_MEMORY: return failure::outOfMemory;
    default: return failure::deviceUnavailable;
  }
}

}  // namespace

NameLookup::NameLookup() {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) raiseFailure(failure::tooManyFiles);
  doneRead_.reset(ends[0]);
  doneWrite_.reset(ends[1]);
}

std::shared_ptr<NameLookup> NameLookup::start(const std::string& host, std::uint16_t port) {
  auto lookup = std::make_shared<NameLookup>();
  std::thread([lookup, host, port] { run(lookup, host, port); }).detach();
  return lookup;
}

void NameLookup::run(const std::shared_ptr<NameLookup>& lookup, const std::string& host, std::uint16_t port) {
  addrinfo hints{};
  // IPv4 and IPv6 addresses are both wanted. Naming the stream type keeps an address from being
  // listed once per socket type, and the port is already digits, so no service name is looked up.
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
    // A lookup that succeeds but leaves no usable address counts as a failure too, so a 0 here
    // guarantees at least one address to try.
    lookup->failure_ = error != 0 ? lookupFailureNumber(error) : addresses.empty() ? failure::deviceUnavailable : 0;
    lookup->addresses_ = std::move(addresses);
  }
  const char token = 1;
  [[maybe_unused]] auto ignored = ::write(lookup->doneWrite_.get(), &token, 1);
}

std::int16_t NameLookup::failure() {
  std::lock_guard lock(mutex_);
  return failure_;
}

std::vector<SocketAddress> NameLookup::addresses() {
  std::lock_guard lock(mutex_);
  return addresses_;
}

}  // namespace pagewerk
