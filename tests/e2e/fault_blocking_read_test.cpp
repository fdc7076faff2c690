// An input whose read blocks for as long as someone else likes: /proc/kmsg
// (the kernel's next message), reached through a drive set to /proc or named
// on the command line, and a pipe that nobody has opened for writing yet. A
// terminating signal ends the program there as it does anywhere else: the
// terminal given back, the exit status of that signal.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "e2e/command_run.hpp"
#include "e2e/terminal_e2e.hpp"
#include "support/file_text.hpp"
#include "support/test_session.hpp"
#include "support/tmux_screen.hpp"

namespace pagewerk::testing {
namespace {

using namespace std::chrono_literals;

struct SignalCase {
  const char* name;
  int number;
};
constexpr SignalCase terminatingSignals[] = {{"TERM", SIGTERM}, {"HUP", SIGHUP}, {"INT", SIGINT}};

// Reading /proc/kmsg takes root (CAP_SYSLOG). What the test reads of it is
// gone for any other reader of that file; dmesg and /dev/kmsg keep it all.
bool kernelMessagesReadable() {
  const int descriptor = ::open("/proc/kmsg", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return false;
  ::close(descriptor);
  return true;
}

// Whether the process is asleep in the kernel (a blocked read), as opposed
// to running through input.
bool asleep(pid_t pid) {
  const std::string stat = fileText("/proc/" + std::to_string(pid) + "/stat");
  const auto end = stat.rfind(')');
  return end != std::string::npos && end + 2 < stat.size() && stat[end + 2] == 'S';
}

// Waits until the process has stayed asleep for half a second: its read of
// the input has run out of what the kernel had and now waits for more.
bool settlesInARead(pid_t pid, std::chrono::milliseconds within) {
  const auto giveUp = std::chrono::steady_clock::now() + within;
  auto asleepSince = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() < giveUp) {
    if (!asleep(pid)) asleepSince = std::chrono::steady_clock::now();
    if (std::chrono::steady_clock::now() - asleepSince >= 500ms) return true;
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

// The menu's conversion of D:KMSG to C:OUT.PS, with D set to /proc, in a
// terminal: the program's process id left in pid and the terminal's mode
// before and after it in before and after.
TEST(FaultBlockingRead, AMenuConversionOfAFileWhoseReadBlocksEndsOnATerminatingSignal) {
  if (!kernelMessagesReadable()) GTEST_SKIP() << "/proc/kmsg cannot be read here (not root)";
  for (const SignalCase& signal : terminatingSignals) {
    SCOPED_TRACE(signal.name);
    TmuxScreen tmux;
    const std::filesystem::path dir = tmux.scratch();
    tmux.start(recordedRun,
               {{"LC_ALL", "C.UTF-8"}, {"PAGEWERK", PAGEWERK_BINARY}, {"PAGEWERK_DRIVE_D", "/proc"}}, dir);
    ASSERT_TRUE(tmux.waitFor("Choice?")) << tmux.text();
    tmux.type("1");
    tmux.press("Enter");
    ASSERT_TRUE(tmux.waitFor("filename:")) << tmux.text();
    tmux.type("D:KMSG");
    tmux.press("Enter");
    ASSERT_TRUE(tmux.waitFor("Output file name")) << tmux.text();
    tmux.type("OUT.PS");
    tmux.press("Enter");
    ASSERT_TRUE(tmux.waitFor("Select printing option")) << tmux.text();
    tmux.type("1");
    tmux.press("Enter");
    ASSERT_TRUE(tmux.waitFor("FILE BEING WRITTEN")) << tmux.text();
    const pid_t pid = std::stoi(fileText(dir / "pid"));
    ASSERT_TRUE(settlesInARead(pid, 20s)) << "the conversion never came to wait for the kernel";

    const auto sent = std::chrono::steady_clock::now();
    ::kill(pid, signal.number);
    const auto status = tmux.waitForExit(3s);
    // One that stayed would outlive the test, asleep in its read.
    if (!status) ::kill(pid, SIGKILL);
    EXPECT_EQ(status, 0) << "still running 3 s after the signal\n" << tmux.text();
    EXPECT_LT(std::chrono::steady_clock::now() - sent, 3s);
    EXPECT_EQ(tmux.query("#{alternate_on}"), "0");
    EXPECT_EQ(fileText(dir / "after"), fileText(dir / "before"));
  }
}

// `pagewerk convert FILE` on each kind of input that can block: the command
// ends with 128 + the signal's number.
TEST(FaultBlockingRead, TheConvertCommandOnAnInputWhoseReadBlocksEndsOnATerminatingSignal) {
  struct Input {
    const char* name;
    std::string path;
  };
  std::vector<Input> inputs = {{"a pipe with no writer", "pipe"}};
  if (kernelMessagesReadable()) inputs.push_back({"/proc/kmsg", "/proc/kmsg"});
  for (const Input& input : inputs) {
    for (const SignalCase& signal : terminatingSignals) {
      SCOPED_TRACE(std::string(input.name) + ", SIG" + signal.name);
      const TempDir dir;
      ASSERT_EQ(::mkfifo((dir.path() / "pipe").c_str(), 0600), 0);
      // Job control, so that the program in the background does not start
      // with SIGINT ignored. The program is given a second and a half to
      // come to its wait; it then has 3 s to end.
      const CommandRun run = runInShell(
          dir.path(),
          "set -m; \"$PAGEWERK\" convert " + shellQuoted(input.path) + " > out.ps 2> err & program=$!; sleep 1.5; "
          "kill -0 $program && echo running > before; kill -" + signal.name + " $program; "
          "for i in $(seq 30); do kill -0 $program 2>/dev/null || break; sleep 0.1; done; "
          "kill -0 $program 2>/dev/null && { echo running > after; kill -KILL $program; }; "
          "wait $program; echo $? > killed",
          20);
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(fileText(dir.path() / "before"), "running\n") << "it ended before the signal: " << fileText(dir.path() / "err");
      EXPECT_EQ(fileText(dir.path() / "after"), "") << "still running 3 s after the signal";
      EXPECT_EQ(fileText(dir.path() / "killed"), std::to_string(128 + signal.number) + "\n")
          << fileText(dir.path() / "err");
    }
  }
}

}  // namespace
}  // namespace pagewerk::testing
