#include "console/files/host_errors.hpp"

#include <cerrno>

namespace pagewerk {

namespace {

using namespace failure;

// One row per host error; a column per kind of access. An access whose
// column is `otherwise` takes the row "any other refusal" instead.
struct HostErrorRow {
  int error;
  std::int16_t openInput, openOutput, openBinary, search, read, write, close;
};

constexpr std::int16_t otherwise = 0;

// A host error that means the same failure whatever was being done.
constexpr HostErrorRow always(int error, std::int16_t number) {
  return {error, number, number, number, number, number, number, number};
}

// The refusal of an open that no row names: a missing file for input, too
// many files when a file was to be created, an access error otherwise.
constexpr HostErrorRow otherRefusal = {0,
                                       /* in */ fileNotFound,
                                       /* out */ tooManyFiles,
                                       /* bin */ pathFileAccessError,
                                       /* search */ pathFileAccessError,
                                       /* read */ pathFileAccessError,
                                       /* write */ pathFileAccessError,
                                       /* close */ pathFileAccessError};

// A missing file, or a name whose directory part is missing or a file.
constexpr HostErrorRow notFound(int error, std::int16_t forInput) {
  return {error, forInput, pathNotFound, pathNotFound, pathNotFound,
          pathFileAccessError, pathFileAccessError, pathFileAccessError};
}

// No room: for a new entry when a file is created, for the bytes when written.
constexpr HostErrorRow noRoom(int error, std::int16_t forNewEntry) {
  return {error, otherwise, forNewEntry, forNewEntry, otherwise, otherwise, diskFull, diskFull};
}

constexpr HostErrorRow hostErrorTable[] = {
    notFound(ENOENT, fileNotFound),  // for a new file, its directory is missing
    notFound(ENOTDIR, pathNotFound),  // a directory part is a file
    notFound(ELOOP, pathNotFound),
    always(EXDEV, pathFileAccessError),  // a symbolic link that leads out of the drive
    always(EACCES, pathFileAccessError),  // no permission
    always(EPERM, pathFileAccessError),
    always(EISDIR, pathFileAccessError),  // the name is a directory
    always(EWOULDBLOCK, permissionDenied),  // another process holds it locked
    always(ETXTBSY, permissionDenied),
    always(EBUSY, permissionDenied),
    always(EROFS, permissionDenied),  // write-protected
    noRoom(ENOSPC, tooManyFiles),
    noRoom(EDQUOT, tooManyFiles),
    noRoom(EFBIG, otherwise),  // too big a file: only its bytes can hit it
    always(EMFILE, tooManyFiles),  // no descriptor left, in the program or the system
    always(ENFILE, tooManyFiles),
    always(EIO, deviceIoError),  // device error
    always(ENXIO, deviceUnavailable),  // the unit does not exist
    always(ENODEV, deviceUnavailable),
    always(ENOMEDIUM, diskNotReady),  // no disk in the drive
    always(EMEDIUMTYPE, diskMediaError),  // medium not recognised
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
