// An output that nobody takes: standard output a pipe whose reader holds it
// open and never reads, or a terminal that has stopped taking bytes, while
// the keys keep the program writing. SIGTERM, SIGHUP and SIGINT must still end
// it its usual way (status 0) within a second, and a terminal gets its mode
// back.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "support/test_pty.hpp"
#include "support/test_session.hpp"

namespace pagewerk::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Answers the menu refuses, each one redrawn: far more output than any pipe
// or terminal holds.
const std::string refusedAnswers = [] {
  std::string keys;
  for (int i = 0; i < 20000; ++i) keys += "9\r";
  return keys;
}();

pid_t startProgram(const std::filesystem::path& dir, int input, int output, int errors) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    // A test run in the background has SIGINT ignored, which the program
    // would keep ignored: here each signal must meet the program's handler.
    for (const int number : {SIGTERM, SIGHUP, SIGINT}) ::signal(number, SIG_DFL);
    ::dup2(input, 0);
    ::dup2(output, 1);
    ::dup2(errors, 2);
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    ::setenv("LC_ALL", "C.UTF-8", 1);
    ::setenv("TERM", "xterm", 1);
    ::setenv("PAGEWERK_COM1", (dir / "no-printer").c_str(), 1);
    ::execl(PAGEWERK_BINARY, PAGEWERK_BINARY, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return pid;
}

// The bytes waiting unread on a descriptor.
int unread(int descriptor) {
  int count = 0;
  ::ioctl(descriptor, FIONREAD, &count);
  return count;
}

// Waits until the program has filled the output: the unread bytes grow no
// more for half a second. feed, when given, types more keys meanwhile.
bool waitUntilStalled(int reader, int feed = -1) {
  const auto giveUp = Clock::now() + 20s;
  int last = -1;
  auto since = Clock::now();
  std::size_t typed = 0;
  while (Clock::now() < giveUp) {
    if (feed >= 0 && typed < refusedAnswers.size()) {
      const ssize_t put = ::write(feed, refusedAnswers.data() + typed, refusedAnswers.size() - typed);
      if (put > 0) typed += static_cast<std::size_t>(put);
    }
    const int now = unread(reader);
    if (now != last) {
      last = now;
      since = Clock::now();
    } else if (now > 0 && Clock::now() - since > 500ms) {
      return true;
    }
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

struct Ending {
  std::optional<int> status;
  double seconds = 0;
};

Ending signalAndWait(pid_t pid, int signal) {
  const auto sent = Clock::now();
  ::kill(pid, signal);
  Ending ending;
  while (Clock::now() - sent < 5s) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      ending.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    std::this_thread::sleep_for(5ms);
  }
  ending.seconds = std::chrono::duration<double>(Clock::now() - sent).count();
  if (!ending.status) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
  return ending;
}

struct SignalCase {
  int number;
  const char* name;
};
const SignalCase endingSignals[] = {{SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}, {SIGINT, "SIGINT"}};

TEST(FaultBlockedOutput, ASignalEndsTheProgramWhileStandardOutputIsAPipeNobodyReads) {
  for (const SignalCase& signal : endingSignals) {
    SCOPED_TRACE(signal.name);
    TempDir dir;
    dir.write("keys", refusedAnswers);
    const int keys = ::open((dir.path() / "keys").c_str(), O_RDONLY | O_CLOEXEC);
    const int errors = ::open((dir.path() / "errors").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    int transcript[2];
    ASSERT_EQ(::pipe2(transcript, O_CLOEXEC), 0);
    const pid_t pid = startProgram(dir.path(), keys, transcript[1], errors);
    ::close(transcript[1]);
    ::close(keys);
    ::close(errors);
    ASSERT_TRUE(waitUntilStalled(transcript[0])) << "the program never filled the pipe";
    const Ending ending = signalAndWait(pid, signal.number);
    EXPECT_EQ(ending.status, 0);
    EXPECT_LT(ending.seconds, 1.0);
    ::close(transcript[0]);
  }
}

TEST(FaultBlockedOutput, ASignalEndsTheProgramWhileItsTerminalTakesNoBytes) {
  for (const SignalCase& signal : endingSignals) {
    SCOPED_TRACE(signal.name);
    TempDir dir;
    TestPty pty;
    ASSERT_TRUE(pty.ok());
    const termios before = pty.mode();
    const int errors = ::open((dir.path() / "errors").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    const pid_t pid = startProgram(dir.path(), pty.slave(), pty.slave(), errors);
    ::close(errors);
    ::fcntl(pty.master(), F_SETFL, ::fcntl(pty.master(), F_GETFL) | O_NONBLOCK);
    ASSERT_TRUE(waitUntilStalled(pty.master(), pty.master())) << "the terminal never filled";
    const Ending ending = signalAndWait(pid, signal.number);
    EXPECT_EQ(ending.status, 0);
    EXPECT_LT(ending.seconds, 1.0);
    const termios after = pty.mode();
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
  }
}

}  // namespace
}  // namespace pagewerk::testing
