#pragma once
// A wait on a host descriptor that a terminating signal ends: the wait is
// done in poll, beside the signal watch's wake-up pipe, before the read or
// write that could block.

#include "console/files/descriptor_wait.hpp"

namespace pagewerk {

class Terminal;

// The wait that a terminating signal ends: it raises the signal's ending,
// as the program's other waits do. A regular file on a disk is always ready
// to poll, so the wait costs it one system call per read.
class SignalAwareWait final : public DescriptorWait {
 public:
  explicit SignalAwareWait(const Terminal& terminal) : terminal_(terminal) {}
  void untilReady(int descriptor, bool forWriting) override;

 private:
  const Terminal& terminal_;
};

}  // namespace pagewerk
