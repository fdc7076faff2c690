#include "console/terminal/signal_watch.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/crash_signals.hpp"

namespace pagewerk {

namespace {

// Every signal whose default action ends the process without a core dump.
// They can all end the program its usual way (files flushed and closed): a
// CPU-time limit (SIGXCPU) comes again each second until the hard limit.
constexpr int namedTerminatingSignals[] = {SIGINT,  SIGTERM, SIGHUP, SIGUSR1, SIGUSR2, SIGALRM,  SIGVTALRM,
                                           SIGPROF, SIGXCPU, SIGPWR, SIGIO,   SIGSTKFLT};
// On a crash signal (console/crash_signals.hpp) nothing is safe to do but
// give the terminal back and die as the signal says.
// Signals a write can raise: ignored, the write fails instead.
constexpr int writeSignals[] = {SIGPIPE, SIGXFSZ};
constexpr std::size_t leaveCapacity = 128;
constexpr std::size_t directoryNameCapacity = 64;
// How long a crash waits for the killed child to be gone before it removes
// the directory the child wrote into: 100 looks 10 ms apart.
constexpr int childEndLooks = 100;
constexpr long childEndLookNanoseconds = 10'000'000;

// The one piece of process-wide state in the program, and unavoidably so: a
// signal handler is called with nothing but the signal number, so what it
// needs has to be where it can find it. It holds only what the handlers read
// or write; everything else stays in the Session.
struct SignalShared {
  volatile std::sig_atomic_t inUse = 0;
  volatile std::sig_atomic_t terminationSignal = 0;
  int wakeRead = -1;
  int wakeWrite = -1;
  volatile std::sig_atomic_t writingTo = -1;
  volatile std::sig_atomic_t outputAbandoned = 0;
  // Published with release and taken with acquire: the record below is
  // written with plain stores, which the compiler (and, for a crash on a
  // port thread, the processor) may otherwise move past the flag. A
  // lock-free atomic is as safe in a handler as a volatile sig_atomic_t.
  std::atomic<int> terminalProtected{0};
  int ttyFd = -1;
  termios mode{};
  char leave[leaveCapacity]{};
  std::size_t leaveLength = 0;
  // What a crash must not leave behind. Each part is taken by the handler
  // with an exchange, so that two threads crashing at once do not both act.
  std::atomic<pid_t> childGroup{0};
  std::atomic<int> directoryHeld{0};
  int parentFd = -1;
  int directoryFd = -1;
  char directoryName[directoryNameCapacity]{};
  std::terminate_handler previousTerminate = nullptr;
  // Filled before the handlers are installed: the real-time signals' numbers
  // are known only at run time.
  std::vector<int> terminating;
  std::vector<struct sigaction> previousTerminating;
  struct sigaction previousCrash[std::size(crashSignals)]{};
  struct sigaction previousWrite[std::size(writeSignals)]{};
};
SignalShared shared;

static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<pid_t>::is_always_lock_free);

void restoreTerminalNow() {
  // Taken once: two threads that crash at once do not both write.
  if (shared.terminalProtected.exchange(0, std::memory_order_acquire) == 0) return;
  if (shared.leaveLength > 0) {
    [[maybe_unused]] auto written = write(shared.ttyFd, shared.leave, shared.leaveLength);
  }
  tcsetattr(shared.ttyFd, TCSANOW, &shared.mode);
}

// Only system calls from here on (kill, waitpid, nanosleep, lseek,
// getdents64, unlinkat): nothing that allocates or takes a lock.
void endChildNow() {
  const pid_t group = shared.childGroup.exchange(0, std::memory_order_acquire);
  if (group <= 0) return;
  kill(-group, SIGKILL);
  // The leader is our own child: once it is gone it writes nothing more
  // into the directory removed next.
  const timespec look{0, childEndLookNanoseconds};
  for (int i = 0; i < childEndLooks && waitpid(group, nullptr, WNOHANG) == 0; ++i) nanosleep(&look, nullptr);
}

// Every entry of the directory, through its descriptor, then the directory
// through its parent's. Entries removed while the listing is read may make
// it skip some, so a directory that is not yet empty gets a second pass.
void removeDirectoryNow() {
  if (shared.directoryHeld.exchange(0, std::memory_order_acquire) == 0) return;
  for (int pass = 0; pass < 2; ++pass) {
    lseek(shared.directoryFd, 0, SEEK_SET);
    alignas(dirent64) char listing[4096];
    ssize_t got;
    while ((got = getdents64(shared.directoryFd, listing, sizeof listing)) > 0) {
      for (ssize_t at = 0; at < got;) {
        const auto* entry = reinterpret_cast<const dirent64*>(listing + at);
        at += entry->d_reclen;
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
        unlinkat(shared.directoryFd, name, 0);
      }
    }
    if (unlinkat(shared.parentFd, shared.directoryName, AT_REMOVEDIR) == 0) return;
  }
}

extern "C" void onTerminatingSignal(int number) {
  const int savedErrno = errno;
  shared.terminationSignal = number;
  const char wake = 1;
  [[maybe_unused]] auto written = write(shared.wakeWrite, &wake, 1);
  // The write under way, restarted after this handler, finds its descriptor
  // on a pipe's reading end and fails instead of waiting for a reader.
  if (shared.writingTo >= 0 && dup2(shared.wakeRead, shared.writingTo) >= 0) shared.outputAbandoned = 1;
  errno = savedErrno;
}

// Installed with SA_RESETHAND: raising the signal again meets the default
// action, so the program still dumps core or ends as the signal says.
extern "C" void onCrashSignal(int number) {
  endChildNow();
  removeDirectoryNow();
  restoreTerminalNow();
  raise(number);
}

[[noreturn]] void onTerminate() {
  endChildNow();
  removeDirectoryNow();
  restoreTerminalNow();
  if (shared.previousTerminate != nullptr) shared.previousTerminate();
  std::abort();
}

void makePipe() {
  int ends[2];
  if (pipe(ends) != 0) throw std::runtime_error(std::string("cannot create the signal wake-up pipe: ") + std::strerror(errno));
  for (int end : ends) {
    fcntl(end, F_SETFL, fcntl(end, F_GETFL) | O_NONBLOCK);
    fcntl(end, F_SETFD, FD_CLOEXEC);
  }
  shared.wakeRead = ends[0];
  shared.wakeWrite = ends[1];
}

// A signal ignored by whoever started us (nohup, a shell's background job)
// stays ignored, and is never handled even for a moment: the action is
// looked at first and replaced only when it is not SIG_IGN.
void installUnlessIgnored(int number, const struct sigaction& handler, struct sigaction& previous) {
  if (sigaction(number, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) return;
  sigaction(number, &handler, nullptr);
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
  shared.terminating.assign(std::begin(namedTerminatingSignals), std::end(namedTerminatingSignals));
  for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) shared.terminating.push_back(number);
  shared.previousTerminating.assign(shared.terminating.size(), {});
  for (std::size_t i = 0; i < shared.terminating.size(); ++i) {
    installUnlessIgnored(shared.terminating[i], terminating, shared.previousTerminating[i]);
  }

  struct sigaction crash {};
  crash.sa_handler = onCrashSignal;
  sigemptyset(&crash.sa_mask);
  crash.sa_flags = SA_RESETHAND | SA_NODEFER;
  for (std::size_t i = 0; i < std::size(crashSignals); ++i) {
    installUnlessIgnored(crashSignals[i], crash, shared.previousCrash[i]);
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
  for (std::size_t i = 0; i < shared.terminating.size(); ++i) {
    sigaction(shared.terminating[i], &shared.previousTerminating[i], nullptr);
  }
  writingDone();
  shared.outputAbandoned = 0;
  releaseTerminal();
  childEnded();
  directoryGone();
  close(shared.wakeRead);
  close(shared.wakeWrite);
  shared.wakeRead = shared.wakeWrite = -1;
  shared.inUse = 0;
}

bool SignalWatch::terminationRequested() const { return shared.terminationSignal != 0; }

int SignalWatch::terminationSignal() const { return shared.terminationSignal; }

int SignalWatch::wakeFd() const { return shared.wakeRead; }

void SignalWatch::writing(int descriptor) { shared.writingTo = descriptor; }

void SignalWatch::writingDone() { shared.writingTo = -1; }

bool SignalWatch::outputAbandoned() const { return shared.outputAbandoned != 0; }

void SignalWatch::protectTerminal(int ttyFd, const termios& mode, std::string_view leaveSequence) {
  // Withdrawn before the record changes (the fence keeps the record's
  // stores below the withdrawal), published only once it is whole.
  shared.terminalProtected.store(0);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  shared.ttyFd = ttyFd;
  shared.mode = mode;
  shared.leaveLength = std::min(leaveSequence.size(), leaveCapacity);
  std::memcpy(shared.leave, leaveSequence.data(), shared.leaveLength);
  shared.terminalProtected.store(1, std::memory_order_release);
}

void SignalWatch::releaseTerminal() { shared.terminalProtected.store(0); }

void SignalWatch::childStarted(pid_t group) { shared.childGroup.store(group, std::memory_order_release); }

void SignalWatch::childEnded() { shared.childGroup.store(0); }

void SignalWatch::directoryMade(int parent, int directory, std::string_view name) {
  shared.directoryHeld.store(0);
  if (name.size() >= directoryNameCapacity) return;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  shared.parentFd = parent;
  shared.directoryFd = directory;
  std::memcpy(shared.directoryName, name.data(), name.size());
  shared.directoryName[name.size()] = '\0';
  shared.directoryHeld.store(1, std::memory_order_release);
}

void SignalWatch::directoryGone() { shared.directoryHeld.store(0); }

}  // namespace pagewerk
