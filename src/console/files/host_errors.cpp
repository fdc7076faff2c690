#include "console/files/host_errors.hpp"

#include <cerrno>

namespace pagewerk {

namespace {

// One row per host error; a column per kind of access. An access whose
// column is 0 takes the row "any other refusal" instead.
struct HostErrorRow {
  int error;
  std::int16_t openInput, openOutput, openBinary, search, read, write, close;
};

// The refusal of an open that no row names: a missing file for input, too
// many files when a file was to be created, an access error otherwise.
constexpr HostErrorRow otherRefusal = {0, 53, 67, 75, 75, 75, 75, 75};

constexpr HostErrorRow hostErrorTable[] = {
    // error        in  out  bin srch read write close
    {ENOENT,        53, 76,  76, 76,  75,  75,  75},  // missing file; for a new file, its directory
    {ENOTDIR,       76, 76,  76, 76,  75,  75,  75},  // a directory part is a file
    {ELOOP,         76, 76,  76, 76,  75,  75,  75},
    {EACCES,        75, 75,  75, 75,  75,  75,  75},  // no permission
    {EPERM,         75, 75,  75, 75,  75,  75,  75},
    {EISDIR,        75, 75,  75, 75,  75,  75,  75},  // the name is a directory
    {EWOULDBLOCK,   70, 70,  70, 70,  70,  70,  70},  // another process holds it locked
    {ETXTBSY,       70, 70,  70, 70,  70,  70,  70},
    {EBUSY,         70, 70,  70, 70,  70,  70,  70},
    {EROFS,         70, 70,  70, 70,  70,  70,  70},  // write-protected
    {ENOSPC,        0,  67,  67, 0,   0,   61,  61},  // no room for the new entry / the bytes
    {EDQUOT,        0,  67,  67, 0,   0,   61,  61},
    {EFBIG,         0,  0,   0,  0,   0,   61,  61},
    {EIO,           57, 57,  57, 57,  57,  57,  57},  // device error
    {ENXIO,         68, 68,  68, 68,  68,  68,  68},  // the unit does not exist
    {ENODEV,        68, 68,  68, 68,  68,  68,  68},
    {ENOMEDIUM,     71, 71,  71, 71,  71,  71,  71},  // no disk in the drive
    {EMEDIUMTYPE,   72, 72,  72, 72,  72,  72,  72},  // medium not recognised
};

std::int16_t column(const HostErrorRow& row, HostAccess access) {
  switch (access) {
    case HostAccess::openInput: return row.openInput;
    case HostAccess::openOutput: return row.openOutput;
    case HostAccess::openBinary: return row.openBinary;
    case HostAccess::search: return row.search;
    case HostAccess::read: return row.read;
    case HostAccess::write: return row.write;
    case HostAccess::close: return row.close;
  }
  return 0;
}

}  // namespace

std::int16_t failureForHostError(int error, HostAccess access) {
  for (const HostErrorRow& row : hostErrorTable) {
    if (row.error != error) continue;
    if (const std::int16_t number = column(row, access)) return number;
    break;
  }
  return column(otherRefusal, access);
}

std::int16_t failureForOtherRefusal(HostAccess access) { return column(otherRefusal, access); }

void raiseHostError(int error, HostAccess access, RaisedAt where) {
  throw Failure(Failure::Kind::failure, failureForHostError(error, access), where);
}

}  // namespace pagewerk
