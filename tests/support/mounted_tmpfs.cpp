/*
 * Mounts a tmpfs below a temporary directory when run as root, and otherwise records why not
 * instead of throwing.
 */
#include "support/mounted_tmpfs.hpp"

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace pagewerk::testing {

MountedTmpfs::MountedTmpfs(const std::string& size) : mountPoint_(holder_.path() / "mounted") {
  std::filesystem::create_directory(mountPoint_);
  if (::geteuid() != 0) {
    skipReason_ = "mounting a tmpfs needs root";
    return;
  }
  const std::string options = "size=" + size;
  if (::mount("tmpfs", mountPoint_.c_str(), "tmpfs", 0, options.c_str()) != 0) {
    skipReason_ = std::string("cannot mount a tmpfs here: ") + std::strerror(errno);
    return;
  }
  mounted_ = true;
}

MountedTmpfs::~MountedTmpfs() {
  // MNT_DETACH unhooks the mount even while a file on it is still open, before holder_ is
  // destroyed.
  if (mounted_) ::umount2(mountPoint_.c_str(), MNT_DETACH);
}

}  // namespace pagewerk::testing
