#pragma once
// Signals, the one thing that reaches the program from outside its own flow.
// SIGINT, SIGTERM and SIGHUP ask the program to end through its normal way
// out: the handler only notes the signal and writes a byte to a wake-up pipe,
// so that a wait for keys ends at once. A crash signal (SIGSEGV, SIGABRT,
// SIGBUS, SIGFPE, SIGILL, SIGQUIT) and std::terminate give the terminal back
// in its original mode (write and tcsetattr, nothing else) before the program
// dies as it would have without us. SIGPIPE and SIGXFSZ are ignored while it
// exists, so that a write that raises them fails instead.

#include <termios.h>

#include <string_view>

namespace pagewerk {

class SignalWatch {
 public:
  // Installs the handlers; the previous ones come back when the object goes.
  // Only one may exist at a time: the handlers share process-wide state.
  SignalWatch();
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  bool terminationRequested() const;
  // Becomes readable when a terminating signal has arrived.
  int wakeFd() const;

  // What a crash puts back: the terminal's mode, and the bytes that leave the
  // alternate screen and show the cursor again.
  void protectTerminal(int ttyFd, const termios& mode, std::string_view leaveSequence);
  void releaseTerminal();
};

}  // namespace pagewerk
