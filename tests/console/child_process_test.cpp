#include "console/child_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <string>

namespace pagewerk {
namespace {

using namespace std::chrono_literals;

// Waits in slices until it ends, as the program does; bounded.
ChildEnding waitOut(ChildProcess& child) {
  const auto giveUp = std::chrono::steady_clock::now() + 20s;
  while (std::chrono::steady_clock::now() < giveUp) {
    if (auto ending = child.waitFor(Milliseconds(50))) return *ending;
  }
  ADD_FAILURE() << "the child did not end";
  return {};
}

ChildProcess& started(ChildStart& start) {
  if (!start.child) throw std::runtime_error("the child did not start: " + std::to_string(start.error));
  return *start.child;
}

struct EndingCase {
  const char* name;
  std::string script;
  ChildEnding ending;
  std::string errorOutput;
};

TEST(ChildProcess, ItsEndingAndItsErrorOutputComeBack) {
  const EndingCase cases[] = {
      {"success", "exit 0", {true, 0}, ""},
      {"an exit code and complaints", "echo first >&2; echo second >&2; exit 3", {true, 3}, "first\nsecond\n"},
      {"ended by a signal", "kill -TERM $$", {false, SIGTERM}, ""},
      // The arguments arrive as they are: no shell reads them on the way.
      {"an argument with shell syntax", "printf '%s' \"$0\" >&2", {true, 0}, "a b; $(echo no) 'c'"},
      {"standard input is empty and output goes nowhere", "cat; echo out; echo err >&2", {true, 0}, "err\n"},
  };
  for (const EndingCase& c : cases) {
    SCOPED_TRACE(c.name);
    ChildStart start = ChildProcess::start("sh", {"-c", c.script, "a b; $(echo no) 'c'"});
    ChildProcess& child = started(start);
    const ChildEnding ending = waitOut(child);
    EXPECT_EQ(ending.exited, c.ending.exited);
    EXPECT_EQ(ending.code, c.ending.code);
    EXPECT_EQ(child.errorOutput(), c.errorOutput);
  }
}

TEST(ChildProcess, AProgramThatIsNotThereIsReportedAsMissing) {
  ChildStart start = ChildProcess::start("pagewerk-no-such-program", {});
  EXPECT_EQ(start.child, nullptr);
  EXPECT_EQ(start.error, ENOENT);
}

// A child still running when its owner goes is killed and reaped then: the
// process id is gone at once, not a zombie that waits for a parent.
TEST(ChildProcess, AChildStillRunningIsKilledAndReapedWhenTheObjectGoes) {
  pid_t pid = 0;
  const auto before = std::chrono::steady_clock::now();
  {
    ChildStart start = ChildProcess::start("sh", {"-c", "echo $$ >&2; exec sleep 30"});
    ChildProcess& child = started(start);
    while (child.errorOutput().find('\n') == std::string::npos) ASSERT_FALSE(child.waitFor(Milliseconds(50)));
    pid = std::stoi(child.errorOutput());
    ASSERT_EQ(::kill(pid, 0), 0);
  }
  EXPECT_EQ(::kill(pid, 0), -1);
  EXPECT_EQ(errno, ESRCH);
  EXPECT_LT(std::chrono::steady_clock::now() - before, 5s);
}

// Nothing of ours is open in it but its three standard streams (a
// descriptor opened without close-on-exec included), and a signal we ignore
// (SIGPIPE) is back at its default there.
TEST(ChildProcess, TheChildGetsOnlyItsStandardStreamsAndDefaultSignals) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction previous {};
  sigaction(SIGPIPE, &ignore, &previous);
  const int leaked = ::open("/dev/null", O_RDONLY);
  ChildStart start = ChildProcess::start(
      "sh", {"-c",
             "for n in 0 1 2 \"$1\"; do [ -e /proc/$$/fd/$n ] && printf '%s ' $n >&2; done;"
             " grep SigIgn /proc/$$/status >&2",
             "sh", std::to_string(leaked)});
  ChildProcess& child = started(start);
  waitOut(child);
  ::close(leaked);
  sigaction(SIGPIPE, &previous, nullptr);
  const std::string& report = child.errorOutput();
  EXPECT_TRUE(report.starts_with("0 1 2 SigIgn:")) << report;
  const unsigned long long ignored = std::stoull(report.substr(report.find(':') + 1), nullptr, 16);
  EXPECT_EQ(ignored & (1ULL << (SIGPIPE - 1)), 0u) << report;
}

}  // namespace
}  // namespace pagewerk
