// Running out of file descriptors (a low `ulimit -n`): every open that finds
// none left is "Too many files" (67), and a start that cannot get the few the
// program needs says so in one line on standard error and leaves the terminal
// as it was.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "e2e/scripted_run.hpp"
#include "e2e/terminal_e2e.hpp"
#include "support/test_session.hpp"

namespace pagewerk::testing {
namespace {

using namespace std::chrono_literals;

// The sanitizers' runtime opens files of its own as it checks (its memory
// maps, say), and with no descriptor left it reports a fault of its own
// instead: a starved run tells nothing there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif
#else
constexpr bool sanitized = false;
#endif

class FaultDescriptors : public ::testing::Test {
 protected:
  void SetUp() override {
    if (sanitized) GTEST_SKIP() << "the sanitizers need descriptors of their own";
  }
};

const std::string startRefused =
    "pagewerk: cannot start: cannot create the signal wake-up pipe: Too many open files\n";

// The program alone under the limit, with nothing inherited beyond its three
// standard streams (a test runner may pass on descriptors of its own, which
// would take the few numbers the limit leaves).
ScriptedRun runLimited(const TempDir& dir, int limit, const std::string& keys) {
  std::ofstream(dir.path() / "keys", std::ios::binary) << keys;
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int in = ::open((dir.path() / "keys").c_str(), O_RDONLY);
    const int out = ::open((dir.path() / "transcript").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int errors = ::open((dir.path() / "errors").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || errors < 0 || ::chdir(dir.path().c_str()) != 0) ::_exit(126);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(errors, 2);
    ::close_range(3, ~0U, 0);
    const rlimit few{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
    if (::setrlimit(RLIMIT_NOFILE, &few) != 0) ::_exit(126);
    ::setenv("LC_ALL", "C.UTF-8", 1);
    ::setenv("PAGEWERK_COM1", "no-printer", 1);
    ::execl(PAGEWERK_BINARY, PAGEWERK_BINARY, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  const auto giveUp = std::chrono::steady_clock::now() + 20s;
  while (::waitpid(pid, &status, WNOHANG) != pid) {
    if (std::chrono::steady_clock::now() >= giveUp) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(5ms);
  }
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, dir.read("transcript")};
}

TEST_F(FaultDescriptors, EveryOpenWithoutADescriptorLeftIsTooManyFiles) {
  struct Case {
    const char* what;
    int limit;
    std::string keys;
    std::string shown;
  };
  const Case cases[] = {
      {"input", 6, "1\rIN.TXT\r", "filename: IN.TXT\nError number  67  reported"},
      {"listing", 6, "1\rIN.TXT\r*.*\r", "list: *.*\nC:\\\nError number  67  reported"},
      {"output", 7, "1\rIN.TXT\rOUT.PS\r1\r", "Too many files in line 0 of module PAGEWERK"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.write("in.txt", "a line\r\n");
    const ScriptedRun run = runLimited(dir, c.limit, c.keys);
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.transcript.find(c.shown), std::string::npos) << run.transcript;
    EXPECT_EQ(dir.read("in.txt"), "a line\r\n");
  }
}

TEST_F(FaultDescriptors, AStartWithoutDescriptorsSaysSoInOneLineAndEnds) {
  TempDir dir;
  const ScriptedRun run = runLimited(dir, 4, "5\r");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.transcript, "");
  EXPECT_EQ(dir.read("errors"), startRefused);
}

TEST_F(FaultDescriptors, AStartWithoutDescriptorsOnATerminalLeavesItAsItWas) {
  TmuxScreen tmux;
  startWithProgram(tmux,
                   "stty -g > before; prlimit --nofile=4 \"$PAGEWERK\" 2> errors 3>&- 4>&-; status=$?; stty -g > after; "
                   "exit $status");
  EXPECT_EQ(tmux.waitForExit(10s), 2) << tmux.text();
  EXPECT_EQ(tmux.query("#{alternate_on}"), "0");
  EXPECT_EQ(fileText(tmux.scratch() / "after"), fileText(tmux.scratch() / "before"));
  EXPECT_EQ(fileText(tmux.scratch() / "errors"), startRefused);
}

}  // namespace
}  // namespace pagewerk::testing
