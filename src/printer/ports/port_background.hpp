#pragma once
// What every host serial port shares: the background thread that moves
// bytes while the line is open, woken through a pipe (closing a descriptor
// does not wake a poll on it).

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

#include "console/clock.hpp"
#include "console/file_descriptor.hpp"
#include "printer/ports/line_buffers.hpp"

namespace pagewerk {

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
  // An exception that leaves `work` ends the thread, not the program: a
  // Failure's number, or 7 for anything else (a buffer that could not grow),
  // goes into `buffers` as the background's failure, and the port is gone.
  void start(LineBuffers& buffers, std::function<void()> work);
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

  // The program's wait for a change on the line after it saw `seen`
  // changes, in slices of waitSlice.
  static void waitForChange(LineBuffers& buffers, std::uint64_t seen, TimePoint deadline);

 private:
  FileDescriptor wakeRead_, wakeWrite_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace pagewerk
