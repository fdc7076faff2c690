#pragma once
// A program run beside this one for a while (a converter, say): started
// directly, without a shell, so that no name or argument is ever read as shell
// syntax. Its standard input and output are /dev/null and its standard error
// comes back to us through a pipe; nothing else of ours is open in it. The
// caller waits for it in slices, so that it can look at the break key and the
// signals between them, and a child that is still running when the object
// goes is killed and reaped there, whichever way its owner leaves.

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/clock.hpp"
#include "console/file_descriptor.hpp"

namespace pagewerk {

class SignalWatch;

// How a child ended: its exit code, or the signal that ended it.
struct ChildEnding {
  bool exited = true;
  int code = 0;  // the exit code when exited, otherwise the signal number
  bool succeeded() const { return exited && code == 0; }
};

class ChildProcess;

// What starting a child gave: the child, or the host's error number (ENOENT
// when no such program is on the PATH).
struct ChildStart {
  std::unique_ptr<ChildProcess> child;
  int error = 0;
};

class ChildProcess {
 public:
  // Starts program, looked up on the PATH, with the given arguments after its
  // name. The signals this program ignores for itself (SIGPIPE, SIGXFSZ) are
  // back at their defaults in the child. With workingDirectory (a directory
  // descriptor) the child starts in that directory, reached by the
  // descriptor and not by a name that could be redirected meanwhile. The
  // child leads a process group of its own, so that it and whatever it
  // starts are ended together. With crashWatch the group is on the signal
  // watch's record from before a crash signal can see the child until the
  // child has ended, so that a crash kills it too.
  static ChildStart start(const std::string& program, const std::vector<std::string>& arguments,
                          int workingDirectory = -1, SignalWatch* crashWatch = nullptr);

  pid_t id() const { return pid_; }

  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Waits at most `slice` for the child to end, taking what it writes to its
  // standard error meanwhile. Returns how it ended once it has; nothing while
  // it runs. A signal that arrives for us ends the slice early.
  std::optional<ChildEnding> waitFor(Milliseconds slice);

  // What the child has written to its standard error so far (its first
  // 16 KiB: a converter that complains about every page is not kept whole).
  const std::string& errorOutput() const { return errorOutput_; }

 private:
  ChildProcess(pid_t pid, FileDescriptor errorPipe, SignalWatch* crashWatch)
      : pid_(pid), errorPipe_(std::move(errorPipe)), crashWatch_(crashWatch) {}
  void takeErrorOutput();
  void reap(bool block);

  pid_t pid_;
  FileDescriptor errorPipe_;  // -1 once the child has closed its end
  std::string errorOutput_;
  std::optional<ChildEnding> ending_;
  SignalWatch* crashWatch_;
};

}  // namespace pagewerk
