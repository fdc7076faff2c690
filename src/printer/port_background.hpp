#pragma once
// What every host serial port shares: a descriptor that closes itself, and
// the background thread that moves bytes while the line is open, woken
// through a pipe (closing a descriptor does not wake a poll on it).

#include <unistd.h>

#include <atomic>
#include <functional>
#include <thread>
#include <utility>

#include "console/clock.hpp"
#include "printer/line_buffers.hpp"

namespace pagewerk {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  ~FileDescriptor() { reset(); }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

class PortBackground {
 public:
  // The longest the program's waits sleep before they look at the break key again.
  static constexpr Milliseconds waitSlice{50};

  PortBackground() = default;
  ~PortBackground() { stop(); }
  PortBackground(const PortBackground&) = delete;
  PortBackground& operator=(const PortBackground&) = delete;

  // Runs `work` on a thread of its own with the program's signals blocked.
  // Raises 67 when there is no pipe to wake it, 7 when there is no thread.
  void start(std::function<void()> work);
  // Asks the thread to stop, wakes it and waits for it. Idempotent.
  void stop();
  bool stopping() const { return stopping_.load(); }

  // Makes the thread's next poll on wakeFd() return.
  void wake();
  int wakeFd() const { return wakeRead_.get(); }
  // Called by the thread when wakeFd() was readable.
  void takeWakeups();
  // The thread's wait for fd to show one of events, woken by wake(): what
  // fd showed, or 0 when the port is stopping or the wait itself failed.
  short waitFor(int fd, short events);

  // The program's wait for a change on the line, in slices of waitSlice.
  static void waitForChange(LineBuffers& buffers, TimePoint deadline);

 private:
  FileDescriptor wakeRead_, wakeWrite_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace pagewerk
