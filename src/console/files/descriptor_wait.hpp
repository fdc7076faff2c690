#pragma once
// Waits on host descriptors that may not be ready for as long as someone
// else likes: a pipe or terminal with another process at its far end, or a
// host file whose read blocks (/proc/kmsg waits for the kernel's next
// message). A signal does not end such a read or write (the handlers restart
// them), so the wait is done first (console/signal_aware_wait.hpp).

namespace pagewerk {

class DescriptorWait {
 public:
  virtual ~DescriptorWait() = default;
  // Returns once the descriptor can be read (or written) without waiting,
  // or raises the ending that stops the wait.
  virtual void untilReady(int descriptor, bool forWriting) = 0;
};

}  // namespace pagewerk
