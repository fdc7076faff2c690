#include "console/terminal/signal_watch.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <exception>
#include <stdexcept>

namespace pagewerk {

namespace {

constexpr int terminatingSignals[] = {SIGINT, SIGTERM, SIGHUP};
// SIGQUIT too: it comes only from outside (Ctrl-\ is a key here) and dumps core.
constexpr int crashSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGQUIT};
// Signals a write can raise: ignored, the write fails instead.
constexpr int writeSignals[] = {SIGPIPE, SIGXFSZ};
constexpr std::size_t leaveCapacity = 128;

// The one piece of process-wide state in the program, and unavoidably so: a
// signal handler is called with nothing but the signal number, so what it
// needs has to be where it can find it. It holds only what the handlers read
// or write; everything else stays in the Session.
struct SignalShared {
  volatile std::sig_atomic_t inUse = 0;
  volatile std::sig_atomic_t terminationSignal = 0;
  int wakeRead = -1;
  int wakeWrite = -1;
  volatile std::sig_atomic_t terminalProtected = 0;
  int ttyFd = -1;
  termios mode{};
  char leave[leaveCapacity]{};
  std::size_t leaveLength = 0;
  std::terminate_handler previousTerminate = nullptr;
  struct sigaction previousTerminating[std::size(terminatingSignals)]{};
  struct sigaction previousCrash[std::size(crashSignals)]{};
  struct sigaction previousWrite[std::size(writeSignals)]{};
};
SignalShared shared;

void restoreTerminalNow() {
  if (!shared.terminalProtected) return;
  shared.terminalProtected = 0;
  if (shared.leaveLength > 0) {
    [[maybe_unused]] auto written = write(shared.ttyFd, shared.leave, shared.leaveLength);
  }
  tcsetattr(shared.ttyFd, TCSANOW, &shared.mode);
}

extern "C" void onTerminatingSignal(int number) {
  const int savedErrno = errno;
  shared.terminationSignal = number;
  const char wake = 1;
  [[maybe_unused]] auto written = write(shared.wakeWrite, &wake, 1);
  errno = savedErrno;
}

// Installed with SA_RESETHAND: raising the signal again meets the default
// action, so the program still dumps core or ends as the signal says.
extern "C" void onCrashSignal(int number) {
  restoreTerminalNow();
  raise(number);
}

[[noreturn]] void onTerminate() {
  restoreTerminalNow();
  if (shared.previousTerminate != nullptr) shared.previousTerminate();
  std::abort();
}

void makePipe() {
  int ends[2];
  if (pipe(ends) != 0) throw std::runtime_error("cannot create the signal wake-up pipe");
  for (int end : ends) {
    fcntl(end, F_SETFL, fcntl(end, F_GETFL) | O_NONBLOCK);
    fcntl(end, F_SETFD, FD_CLOEXEC);
  }
  shared.wakeRead = ends[0];
  shared.wakeWrite = ends[1];
}

}  // namespace

SignalWatch::SignalWatch() {
  if (shared.inUse) throw std::logic_error("only one SignalWatch may exist at a time");
  makePipe();
  shared.inUse = 1;
  shared.terminationSignal = 0;

  struct sigaction terminating {};
  terminating.sa_handler = onTerminatingSignal;
  sigemptyset(&terminating.sa_mask);
  // Reads and writes of files go on undisturbed; the waits for keys notice the pipe.
  terminating.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < std::size(terminatingSignals); ++i) {
    sigaction(terminatingSignals[i], &terminating, &shared.previousTerminating[i]);
    // A signal ignored by whoever started us (nohup) stays ignored.
    if (shared.previousTerminating[i].sa_handler == SIG_IGN) {
      sigaction(terminatingSignals[i], &shared.previousTerminating[i], nullptr);
    }
  }

  struct sigaction crash {};
  crash.sa_handler = onCrashSignal;
  sigemptyset(&crash.sa_mask);
  crash.sa_flags = SA_RESETHAND | SA_NODEFER;
  for (std::size_t i = 0; i < std::size(crashSignals); ++i) {
    sigaction(crashSignals[i], &crash, &shared.previousCrash[i]);
  }
  // A reader of the transcript that goes away (`pagewerk | head`) must not
  // kill the program in the middle of writing a file: the write reports
  // EPIPE instead and the transcript is dropped, while the work goes on. A
  // file that reaches the size limit (ulimit -f) fails its write with EFBIG,
  // which is a full disk to the program, instead of dumping core.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (std::size_t i = 0; i < std::size(writeSignals); ++i) {
    sigaction(writeSignals[i], &ignore, &shared.previousWrite[i]);
  }
  shared.previousTerminate = std::set_terminate(onTerminate);
}

SignalWatch::~SignalWatch() {
  std::set_terminate(shared.previousTerminate);
  for (std::size_t i = 0; i < std::size(writeSignals); ++i) {
    sigaction(writeSignals[i], &shared.previousWrite[i], nullptr);
  }
  for (std::size_t i = 0; i < std::size(crashSignals); ++i) {
    sigaction(crashSignals[i], &shared.previousCrash[i], nullptr);
  }
  for (std::size_t i = 0; i < std::size(terminatingSignals); ++i) {
    sigaction(terminatingSignals[i], &shared.previousTerminating[i], nullptr);
  }
  releaseTerminal();
  close(shared.wakeRead);
  close(shared.wakeWrite);
  shared.wakeRead = shared.wakeWrite = -1;
  shared.inUse = 0;
}

bool SignalWatch::terminationRequested() const { return shared.terminationSignal != 0; }

int SignalWatch::wakeFd() const { return shared.wakeRead; }

void SignalWatch::protectTerminal(int ttyFd, const termios& mode, std::string_view leaveSequence) {
  shared.terminalProtected = 0;
  shared.ttyFd = ttyFd;
  shared.mode = mode;
  shared.leaveLength = std::min(leaveSequence.size(), leaveCapacity);
  std::memcpy(shared.leave, leaveSequence.data(), shared.leaveLength);
  shared.terminalProtected = 1;
}

void SignalWatch::releaseTerminal() { shared.terminalProtected = 0; }

}  // namespace pagewerk
