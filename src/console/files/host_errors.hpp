#pragma once
// The host's refusals (errno values) as the program's failure numbers. One
// table decides them all, by what was being done when the host refused.

#include <cstdint>

#include "console/failure.hpp"

namespace pagewerk {

enum class HostAccess {
  openInput,   // opening a file for reading
  openOutput,  // opening (or creating) a file for writing
  openBinary,  // opening (or creating) a file for reading and writing
  search,      // reading a directory on the way to a file or for a listing
  read,
  write,
  close,
};

std::int16_t failureForHostError(int error, HostAccess access);
// The number for a refusal that no host error names (for an open: a drive
// letter that does not exist in an absolute name, for one).
std::int16_t failureForOtherRefusal(HostAccess access);

[[noreturn]] void raiseHostError(int error, HostAccess access, RaisedAt where = RaisedAt::current());

}  // namespace pagewerk
