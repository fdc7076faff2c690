#include "console/child_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>

#include "console/crash_signals.hpp"
#include "console/terminal/signal_watch.hpp"

extern char** environ;

namespace pagewerk {

namespace {

constexpr std::size_t errorOutputKept = 16 * 1024;
// With the pipe closed the exit itself is all that is left to see: looked
// for this often, not in a tight loop.
constexpr Milliseconds exitLookInterval{10};

// The file actions and attributes of posix_spawn, released on every way out.
class SpawnSetup {
 public:
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
  }
  ~SpawnSetup() {
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
};

}  // namespace

ChildStart ChildProcess::start(const std::string& program, const std::vector<std::string>& arguments,
                               int workingDirectory, SignalWatch* crashWatch) {
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) return {nullptr, errno};
  FileDescriptor errorRead(pipeEnds[0]), errorWrite(pipeEnds[1]);

  SpawnSetup setup;
  posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&setup.actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&setup.actions, errorWrite.get(), STDERR_FILENO);
  if (workingDirectory >= 0) posix_spawn_file_actions_addfchdir_np(&setup.actions, workingDirectory);
  // The terminal, the printer line and open files stay ours, also those
  // opened without close-on-exec.
  posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1);

  sigset_t none;
  sigemptyset(&none);
  sigset_t ignoredByUs;
  sigemptyset(&ignoredByUs);
  sigaddset(&ignoredByUs, SIGPIPE);
  sigaddset(&ignoredByUs, SIGXFSZ);
  posix_spawnattr_setsigmask(&setup.attributes, &none);
  posix_spawnattr_setsigdefault(&setup.attributes, &ignoredByUs);
  posix_spawnattr_setpgroup(&setup.attributes, 0);
  posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  // The crash signals wait while the child is made and put on record: one
  // that came between the two would leave the child running.
  sigset_t crashes;
  sigemptyset(&crashes);
  for (int number : crashSignals) sigaddset(&crashes, number);
  sigset_t before;
  if (crashWatch) pthread_sigmask(SIG_BLOCK, &crashes, &before);
  pid_t pid = -1;
  const int failed = posix_spawnp(&pid, program.c_str(), &setup.actions, &setup.attributes, argv.data(), environ);
  if (crashWatch) {
    if (failed == 0) crashWatch->childStarted(pid);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
  }
  errorWrite.reset();
  if (failed != 0) return {nullptr, failed};
  fcntl(errorRead.get(), F_SETFL, fcntl(errorRead.get(), F_GETFL) | O_NONBLOCK);
  return {std::unique_ptr<ChildProcess>(new ChildProcess(pid, std::move(errorRead), crashWatch)), 0};
}

ChildProcess::~ChildProcess() {
  if (!ending_) {
    // The whole group: a converter that started helpers of its own takes
    // them with it.
    kill(-pid_, SIGKILL);
    reap(true);
  }
}

std::optional<ChildEnding> ChildProcess::waitFor(Milliseconds slice) {
  if (ending_) return ending_;
  if (errorPipe_.get() >= 0) {
    pollfd watched{errorPipe_.get(), POLLIN, 0};
    if (poll(&watched, 1, static_cast<int>(slice.count())) > 0) takeErrorOutput();
  } else {
    poll(nullptr, 0, static_cast<int>(std::min(slice, exitLookInterval).count()));
  }
  reap(false);
  return ending_;
}

void ChildProcess::takeErrorOutput() {
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(errorPipe_.get(), buffer, sizeof buffer);
    if (got > 0) {
      const std::size_t room = errorOutputKept - std::min(errorOutputKept, errorOutput_.size());
      errorOutput_.append(buffer, std::min(room, static_cast<std::size_t>(got)));
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && errno == EAGAIN) return;
    // The end of the pipe (or a pipe that fails): nothing more will come.
    errorPipe_.reset();
    return;
  }
}

// The end is looked at first without reaping: until the child is reaped its
// number, and its group's, stay its own, so that it comes off the crash
// record before a crash could kill another process under that number.
void ChildProcess::reap(bool block) {
  siginfo_t ended{};
  int looked;
  do {
    looked = waitid(P_PID, static_cast<id_t>(pid_), &ended, WEXITED | WNOWAIT | (block ? 0 : WNOHANG));
  } while (looked < 0 && errno == EINTR);
  if (looked != 0 || ended.si_pid != pid_) return;
  if (crashWatch_) crashWatch_->childEnded();
  int status = 0;
  pid_t got;
  do {
    got = waitpid(pid_, &status, 0);
  } while (got < 0 && errno == EINTR);
  if (got != pid_) return;
  ending_ = WIFEXITED(status) ? ChildEnding{true, WEXITSTATUS(status)} : ChildEnding{false, WTERMSIG(status)};
}

}  // namespace pagewerk
