#pragma once
// Signals, the one thing that reaches the program from outside its own flow.
// Every signal whose default is to end the process without a core (SIGINT,
// SIGTERM, SIGHUP, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
// SIGPWR, SIGIO, SIGSTKFLT and the real-time signals) asks the program to end
// through its normal way out: the handler only notes the signal and writes a
// byte to a wake-up pipe, so that a wait for keys ends at once. A crash
// signal (SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGQUIT, SIGTRAP, SIGSYS)
// and std::terminate give the terminal back in its original mode (write and
// tcsetattr, nothing else) before the program dies as it would have without
// us. A signal that was ignored when the program started stays ignored.
// SIGPIPE and SIGXFSZ are ignored while the watch exists, so that a write
// that raises them fails instead. A crash also ends the child on record (its
// whole process group, by SIGKILL) and removes the private directory on
// record with the files in it, so that neither outlives the program.

#include <termios.h>

#include <sys/types.h>

#include <string_view>

namespace pagewerk {

class SignalWatch {
 public:
  // Installs the handlers; the previous ones come back when the object goes.
  // Only one may exist at a time: the handlers share process-wide state.
  // Throws std::runtime_error (with the host's reason) when the wake-up pipe
  // cannot be made.
  SignalWatch();
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  bool terminationRequested() const;
  // Which terminating signal came (the last one), 0 while none has: a
  // command's exit status tells it (128 + its number).
  int terminationSignal() const;
  // Becomes readable when a terminating signal has arrived.
  int wakeFd() const;

  // A write to the terminal or to standard output blocks while nobody takes
  // its bytes, and a signal does not end a write. So while one is under way
  // (between these two calls) a terminating signal points its descriptor at
  // the wake-up pipe's reading end: the write, restarted after the handler,
  // fails at once, and so does every later one through that descriptor.
  void writing(int descriptor);
  void writingDone();
  // True once a signal has taken the descriptor of a write away.
  bool outputAbandoned() const;

  // What a crash puts back: the terminal's mode, and the bytes that leave the
  // alternate screen and show the cursor again.
  void protectTerminal(int ttyFd, const termios& mode, std::string_view leaveSequence);
  void releaseTerminal();

  // The child that a crash kills with its process group (one at a time):
  // recorded once it exists, withdrawn once it has ended but before it is
  // reaped, while its group's number cannot yet go to another process.
  void childStarted(pid_t group);
  void childEnded();
  // The private directory that a crash removes with its files (one at a
  // time): by the descriptors of it and of the directory it is in, and its
  // name there. Withdrawn before the descriptors close, so that a crash never
  // acts on numbers that have gone to other files. A name too long for the
  // record is not recorded.
  void directoryMade(int parent, int directory, std::string_view name);
  void directoryGone();
};

}  // namespace pagewerk
