#pragma once
// A host name looked up on a thread of its own: getaddrinfo cannot be
// broken off, so a port closed in the meantime (the open's time-out, the
// break key) simply stops waiting for it, and the lookup ends by itself,
// holding its own share of the result.

#include <sys/socket.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "console/file_descriptor.hpp"

namespace pagewerk {

struct SocketAddress {
  int family = 0;
  sockaddr_storage address{};
  socklen_t length = 0;
};

class NameLookup {
 public:
  // Starts looking up host (a name or a numeric address) for TCP to port.
  // Raises 67 when there is no pipe to say it is done; a thread that cannot
  // be started throws what std::thread throws.
  static std::shared_ptr<NameLookup> start(const std::string& host, std::uint16_t port);

  NameLookup();
  // Readable once the lookup is over.
  int doneFd() const { return doneRead_.get(); }
  // Once it is over: 0 with the addresses, or the failure number (68 for a
  // name that does not resolve, 24 when the name service cannot be reached
  // now, 7 when memory ran out).
  std::int16_t failure();
  std::vector<SocketAddress> addresses();

 private:
  static void run(const std::shared_ptr<NameLookup>& lookup, const std::string& host, std::uint16_t port);

  FileDescriptor doneRead_, doneWrite_;
  std::mutex mutex_;
  std::int16_t failure_ = 0;
  std::vector<SocketAddress> addresses_;
};

}  // namespace pagewerk
