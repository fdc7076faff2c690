/*
 * Makes a directory with a random name under the temporary directory and deletes it with its
 * contents when the owning object is destroyed. create opens the parent, checks its mode, makes
 * the directory and verifies it through a descriptor before handing both descriptors to the
 * object. File creation, opening and removal then work relative to those descriptors, so they must
 * stay open until the destructor has run.
 */
#include "console/files/private_directory.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace pagewerk {

namespace {

constexpr int nameTries = 100;

std::string randomSuffix() {
  static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[6] = {};
  // A short result counts as failure too, and the fallback then overwrites all six bytes.
  if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    // No entropy to be had: the clock and the process still make a name
    // that O_EXCL-like mkdirat never lets us take twice.
    const unsigned long mix = static_cast<unsigned long>(::getpid()) * 2654435761u ^ static_cast<unsigned long>(time(nullptr));
    for (std::size_t i = 0; i < sizeof bytes; ++i) bytes[i] = static_cast<unsigned char>(mix >> (i * 5));
  }
  std::string suffix;
  // The terminating null is left out of the 62 letters, so byte 61 gives '9', 62 wraps to 'A' and
  // 255 gives 'H'.
  for (unsigned char byte : bytes) suffix += letters[byte % (sizeof letters - 1)];
  return suffix;
}

// Everything below the directory open on fd, never following a link: a link
// is removed, not what it points at.
void removeContents(int fd) {
  // fdopendir takes over the descriptor it gets and closedir closes it, so it is given a duplicate
  // and fd stays usable for unlinkat. The duplicate shares fd's read offset, hence the rewind.
  const int listing = ::dup(fd);
  if (listing < 0) return;
  DIR* entries = ::fdopendir(listing);
  if (!entries) {
    ::close(listing);
    return;
  }
  ::rewinddir(entries);
  while (const dirent* entry = ::readdir(entries)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (::unlinkat(fd, name.c_str(), 0) == 0) continue;
    // These are the errors unlinkat gives for a directory; an entry that fails otherwise is left
    // and the loop goes on.
    if (errno != EISDIR && errno != EPERM) continue;
    // Each level of nesting holds its descriptors open until its own contents are gone, since a
    // directory must be empty before AT_REMOVEDIR works.
    FileDescriptor inner(::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (inner.get() < 0) continue;
    removeContents(inner.get());
    ::unlinkat(fd, name.c_str(), AT_REMOVEDIR);
  }
  ::closedir(entries);
}

PrivateDirectoryStart refused(int error, std::string reason) { return {nullptr, error, std::move(reason)}; }

}  // namespace

PrivateDirectoryStart PrivateDirectory::create(std::string_view prefix) {
  const char* base = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset.
  const bool named = base && *base;
  const std::filesystem::path parentPath = named ? base : "/tmp";
  const std::string where = named ? "the directory TMPDIR names, " + parentPath.string() : parentPath.string();

  FileDescriptor parent(::open(parentPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (parent.get() < 0) {
    // Saved before the strings are built, as that may change errno.
    const int error = errno;
    if (error == ENOENT) return refused(error, where + ", does not exist");
    if (error == ENOTDIR) return refused(error, where + ", is not a directory");
    return refused(error, "no temporary directory in " + parentPath.string() + ": " + std::strerror(error));
  }
  struct stat status {};
  if (::fstat(parent.get(), &status) != 0) {
    return refused(errno, "no temporary directory in " + parentPath.string() + ": " + std::strerror(errno));
  }
  // Mode 1777 passes through its sticky bit and 0755 because only the owner writes; 0777 is
  // refused.
  if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (status.st_mode & S_ISVTX) == 0) {
    return refused(EPERM, where + ", may be written by others and has no sticky bit: not used");
  }

  for (int attempt = 0; attempt < nameTries; ++attempt) {
    std::string name = std::string(prefix) + "-" + randomSuffix();
    if (::mkdirat(parent.get(), name.c_str(), 0700) != 0) {
      // Only a taken name is worth another try; other errors would meet every name alike.
      if (errno == EEXIST) continue;
      const int error = errno;
      return refused(error, "no temporary directory in " + parentPath.string() + ": " + std::strerror(error));
    }
    FileDescriptor directory(::openat(parent.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat made {};
    if (directory.get() < 0 || ::fstat(directory.get(), &made) != 0 || made.st_uid != ::geteuid() ||
        (made.st_mode & 077) != 0) {
      // Not the directory just made: leave whatever it is alone.
      return refused(EPERM, "the temporary directory in " + parentPath.string() + " was taken over");
    }
    // Built before name is moved from in the next statement.
    std::filesystem::path path = parentPath / name;
    return {std::unique_ptr<PrivateDirectory>(
                new PrivateDirectory(std::move(parent), std::move(directory), std::move(name), std::move(path))),
            0,
            {}};
  }
  return refused(EEXIST, "no free name for a temporary directory in " + parentPath.string());
}

// O_EXCL makes an existing name fail, even a dangling link; flags must bring the access mode.
FileDescriptor PrivateDirectory::createFile(const std::string& name, int flags) {
  return FileDescriptor(
      ::openat(directory_.get(), name.c_str(), flags | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
}

FileDescriptor PrivateDirectory::openFile(const std::string& name, int flags) const {
  return FileDescriptor(::openat(directory_.get(), name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC));
}

// The hook runs before anything is deleted, and the members close their descriptors only after
// this body.
PrivateDirectory::~PrivateDirectory() {
  if (beforeRemoval_) beforeRemoval_();
  removeContents(directory_.get());
  ::unlinkat(parent_.get(), name_.c_str(), AT_REMOVEDIR);
}

}  // namespace pagewerk
