#pragma once
// A drive's root directory held open, and every host name below it resolved
// from that descriptor without ever leaving it: a symbolic link that stays
// inside the drive is followed, one that leads above the root (a relative
// link with "..", an absolute link, a link to a directory elsewhere) fails
// with EXDEV, so a link planted in a shared directory cannot turn a read or a
// write into one of a file outside. The kernel does it (openat2 with
// RESOLVE_BENEATH); where the kernel has no openat2 the components are walked
// one at a time with O_NOFOLLOW and each link is followed by hand.

#include <sys/types.h>

#include <filesystem>

#include "console/file_descriptor.hpp"
#include "console/files/file_names.hpp"

namespace pagewerk {

enum class BeneathResolution { kernel, walk };

class DriveRoot {
 public:
  // Opens the host directory as a root; -1 with errno set when it cannot.
  static DriveRoot open(const std::filesystem::path& hostDirectory,
                        BeneathResolution resolution = BeneathResolution::kernel);
  DriveRoot(DriveRoot&& other) noexcept = default;
  DriveRoot& operator=(DriveRoot&&) = delete;
  DriveRoot(const DriveRoot&) = delete;
  DriveRoot& operator=(const DriveRoot&) = delete;

  bool isOpen() const { return descriptor_.get() >= 0; }
  int descriptor() const { return descriptor_.get(); }

  // open(2) of a path relative to the root (empty: the root itself), never
  // resolved outside it; -1 with errno as open sets it, EXDEV for a path that
  // would lead out. O_CLOEXEC is always added.
  int openBeneath(const std::filesystem::path& relative, int flags, mode_t mode = 0) const;

  // How the names below the root are spelled.
  HostNameCoding nameCoding() const { return nameCoding_; }
  void setNameCoding(HostNameCoding coding) { nameCoding_ = coding; }

 private:
  DriveRoot(int descriptor, BeneathResolution resolution) : descriptor_(descriptor), resolution_(resolution) {}
  int walkBeneath(const std::filesystem::path& relative, int flags, mode_t mode) const;

  FileDescriptor descriptor_;
  // The kernel's way until it turns out to have none.
  mutable BeneathResolution resolution_;
  HostNameCoding nameCoding_ = HostNameCoding::bytes;
};

}  // namespace pagewerk
