// Running out of file descriptors (a low `ulimit -n`): every open that finds
// none left is "Too many files" (67), and a start that cannot get the few the
// program needs says so in one line on standard error and leaves the terminal
// as it was.
#include <gtest/gtest.h>

#include <string>

#include "e2e/scripted_run.hpp"
#include "e2e/terminal_e2e.hpp"
#include "support/test_session.hpp"

namespace pagewerk::testing {
namespace {

using namespace std::chrono_literals;

const std::string startRefused =
    "pagewerk: cannot start: cannot create the signal wake-up pipe: Too many open files\n";

// The limit is set by prlimit as the program starts: a shell under it could
// not make the redirections (dash keeps its own copies at descriptor 10).
ScriptedRun runLimited(const TempDir& dir, int limit, const std::string& keys) {
  std::ofstream(dir.path() / "keys", std::ios::binary) << keys;
  const std::string command = "cd " + shellQuoted(dir.path().string()) +
                              " && LC_ALL=C.UTF-8 PAGEWERK_COM1=no-printer exec prlimit --nofile=" +
                              std::to_string(limit) + " timeout 20 " + shellQuoted(PAGEWERK_BINARY) +
                              " < keys > transcript 2> errors";
  const int raw = std::system(command.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, dir.read("transcript")};
}

TEST(FaultDescriptors, EveryOpenWithoutADescriptorLeftIsTooManyFiles) {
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

TEST(FaultDescriptors, AStartWithoutDescriptorsSaysSoInOneLineAndEnds) {
  TempDir dir;
  const ScriptedRun run = runLimited(dir, 4, "5\r");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.transcript, "");
  EXPECT_EQ(dir.read("errors"), startRefused);
}

TEST(FaultDescriptors, AStartWithoutDescriptorsOnATerminalLeavesItAsItWas) {
  TmuxScreen tmux;
  startWithProgram(tmux,
                   "stty -g > before; prlimit --nofile=4 \"$PAGEWERK\" 2> errors; status=$?; stty -g > after; "
                   "exit $status");
  EXPECT_EQ(tmux.waitForExit(10s), 2) << tmux.text();
  EXPECT_EQ(tmux.query("#{alternate_on}"), "0");
  EXPECT_EQ(fileText(tmux.scratch() / "after"), fileText(tmux.scratch() / "before"));
  EXPECT_EQ(fileText(tmux.scratch() / "errors"), startRefused);
}

}  // namespace
}  // namespace pagewerk::testing
