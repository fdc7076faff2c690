#include "console/files/disk_files.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "console/file_descriptor.hpp"
#include "console/files/disk_file_channel.hpp"
#include "console/failure.hpp"
#include "console/files/host_errors.hpp"
#include "console/files/host_lookup.hpp"
#include "console/session.hpp"

namespace pagewerk {

namespace {

HostAccess accessOf(ChannelMode mode) {
  switch (mode) {
    case ChannelMode::input: return HostAccess::openInput;
    case ChannelMode::output: return HostAccess::openOutput;
    default: return HostAccess::openBinary;
  }
}

int openWithRetry(const DriveRoot& root, const std::filesystem::path& path, int flags) {
  for (;;) {
    const int descriptor = root.openBeneath(path, flags, 0666);
    if (descriptor >= 0 || errno != EINTR) return descriptor;
  }
}

bool accessRefused(int error) { return error == EACCES || error == EPERM || error == EROFS; }

// The host descriptor for the mode. Binary asks for reading and writing,
// then writing alone, then reading alone, so that a read-only file can still
// be read. Non-blocking, so that opening a pipe cannot hang; blocking again
// once the file is known to be a plain file.
int openHostFile(const DriveRoot& root, const std::filesystem::path& path, ChannelMode mode, bool create) {
  const int common = O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (create ? O_CREAT | O_EXCL : 0);
  const HostAccess access = accessOf(mode);
  int descriptor = -1;
  if (mode == ChannelMode::input) {
    descriptor = openWithRetry(root, path, O_RDONLY | (common & ~(O_CREAT | O_EXCL)));
  } else if (mode == ChannelMode::output) {
    descriptor = openWithRetry(root, path, O_WRONLY | common);
  } else {
    descriptor = openWithRetry(root, path, O_RDWR | common);
    const int firstError = errno;
    if (descriptor < 0 && accessRefused(errno)) descriptor = openWithRetry(root, path, O_WRONLY | common);
    if (descriptor < 0 && accessRefused(errno)) descriptor = openWithRetry(root, path, O_RDONLY | (common & ~O_EXCL));
    if (descriptor < 0 && errno == ENOENT) errno = firstError;
  }
  if (descriptor < 0) raiseHostError(errno, access);
  FileDescriptor opened(descriptor);

  struct stat status {};
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) raiseFailure(failure::pathFileAccessError);
  // Another pagewerk (or any program that locks) holding the file.
  if (::flock(descriptor, (mode == ChannelMode::output ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0 &&
      errno == EWOULDBLOCK) {
    raiseFailure(failure::permissionDenied);
  }
  ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
  return opened.release();
}

std::optional<HostFileIdentity> hostFileAt(const DriveRoot& root, const std::filesystem::path& path) {
  const FileDescriptor descriptor(root.openBeneath(path, O_PATH));
  struct stat status {};
  if (descriptor.get() < 0 || ::fstat(descriptor.get(), &status) != 0) return std::nullopt;
  return HostFileIdentity{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

bool hostFileOpenAnywhere(const Session& session, const std::optional<HostFileIdentity>& file) {
  if (!file) return false;
  for (int number = ChannelTable::lowest; number <= ChannelTable::highest; ++number) {
    const Channel* entry = session.channels.find(number);
    if (entry && entry->hostFile() == file) return true;
  }
  return false;
}

}  // namespace

FileName fileNameOf(const Session& session, std::string_view name) {
  return parseFileName(name, driveDirectoriesOf(session.settings));
}

std::unique_ptr<Channel> openDiskFile(Session& session, const FileName& name, ChannelMode mode) {
  const std::optional<DriveRoot> root = driveRoot(session.settings, name.drive);
  if (!root) raiseFailure(failureForOtherRefusal(accessOf(mode)));

  const std::size_t directoryDepth = name.namesDirectory ? name.components.size() : name.components.size() - 1;
  const std::optional<std::filesystem::path> directory = findDirectory(*root, name.components, directoryDepth);
  if (!directory) raiseFailure(failure::pathNotFound);
  // The name of a directory itself.
  if (name.namesDirectory) raiseFailure(failure::pathFileAccessError);

  const std::optional<std::vector<HostEntry>> entries = visibleEntries(*root, *directory);
  if (!entries) raiseFailure(failure::pathNotFound);
  const HostEntry* existing = findEntry(*entries, name.components.back());
  if (!existing && mode == ChannelMode::input) raiseFailure(failure::fileNotFound);

  // A new file gets the name as it was typed, spelled as the drive's names are.
  const std::filesystem::path path =
      *directory / (existing ? existing->hostName : hostNameOf(name.typedLast, root->nameCoding()));
  if (existing) {
    const HostKind kind = hostKindOf(*root, path);
    if (kind == HostKind::special || kind == HostKind::outside) raiseFailure(failure::pathFileAccessError);
    // The same file under another name (another drive letter, a link) gets
    // the answer the same name gets, not the lock's refusal.
    if (mode == ChannelMode::output && hostFileOpenAnywhere(session, hostFileAt(*root, path))) {
      raiseFailure(failure::fileAlreadyOpen);
    }
  }
  const int descriptor = openHostFile(*root, path, mode, !existing);
  // A plain file may still block on a read (/proc/kmsg through a drive set to
  // /proc); a write to one does not wait for anyone.
  if (mode == ChannelMode::output) return std::make_unique<DiskFileChannel>(descriptor, mode, name.fullPath());
  return std::make_unique<DiskFileChannel>(descriptor, mode, name.fullPath(), WaitedReads{&session.hostWait});
}

}  // namespace pagewerk
