#pragma once
// A host file descriptor that closes itself: every descriptor the program
// owns (files, directories, pipes, devices, sockets) is held in one, so
// that a failure raised on the way does not leak it.

#include <unistd.h>

#include <utility>

namespace pagewerk {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  ~FileDescriptor() { reset(); }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  // Closes it now, for a caller that must know how that went (a file's last
  // bytes can fail here): close's result, errno set as close left it. The
  // descriptor is gone either way.
  int close() { return fd_ < 0 ? 0 : ::close(release()); }

 private:
  int fd_;
};

}  // namespace pagewerk
