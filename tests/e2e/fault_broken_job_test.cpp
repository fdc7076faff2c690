// A job broken off on the way, by the break key or a signal, in the real
// binary against the virtual printer: the program ends at once, and a
// printer that got any byte of the job gets the interrupt byte and the
// end-of-job byte last, so it is not left inside half a program. Runs wait
// out the job's pauses in real time, so they go side by side.
#include <signal.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <string>

#include "e2e/fault_runs.hpp"
#include "e2e/terminal_e2e.hpp"
#include "support/printer_job_bytes.hpp"

namespace pagewerk::testing {
namespace {

using namespace std::chrono_literals;

const std::string jobAbandoned = "\x03\x04";
const std::string textCommands = std::string("\x04\x04\x04") + startCommand + "\r\x04\r";

struct Broken {
  std::optional<int> status;
  double secondsAfterBreak = 0;
  std::string transcript;
  std::string captured;
  std::vector<std::string> pages;
};

struct BreakCase {
  const char* name;
  int signal;               // 0: the byte 3 on the keyboard
  std::string waitFor;      // in the transcript, before the break
  std::chrono::milliseconds after;  // then this long
  int lineSpeed;
};

Broken breakJob(const BreakCase& c) {
  TempDir dir;
  dir.write("job.txt", numberedFile(300));
  VirtualPrinter printer(dir.path(), {}, c.lineSpeed);
  RunningProgram program(dir.path(), printer.link());
  program.type("2\rJOB.TXT\r1\r");
  Broken broken;
  if (!program.waitForText(c.waitFor, 20s)) {
    ADD_FAILURE() << c.name << ": never showed " << c.waitFor << "\n" << lastOf(program.transcript());
    return broken;
  }
  std::this_thread::sleep_for(c.after);
  const auto broke = std::chrono::steady_clock::now();
  if (c.signal == 0) {
    program.type("\x03");
  } else {
    program.signal(c.signal);
  }
  broken.status = program.waitForExit(10s);
  broken.secondsAfterBreak = std::chrono::duration<double>(std::chrono::steady_clock::now() - broke).count();
  broken.transcript = program.transcript();
  broken.captured = printer.settledCapture();
  broken.pages = printedPageTexts(printer.jobsDir());
  return broken;
}

TEST(FaultBrokenJob, ABreakInAPauseOrMidTextEndsTheJobOnThePrinter) {
  const BreakCase cases[] = {
      {"Ctrl-C in the pause after the style", 0, "Select printing option", 700ms, testLineSpeed},
      {"Ctrl-C in the sending screen's pause", 0, "BEING SENT TO PRINTER", 700ms, testLineSpeed},
      {"SIGTERM in the sending screen's pause", SIGTERM, "BEING SENT TO PRINTER", 700ms, testLineSpeed},
      {"SIGINT in the middle of the text", SIGINT, "line 60\n", 0ms, 9600},
      {"Ctrl-C in the middle of the text", 0, "line 60\n", 0ms, 9600},
  };
  std::vector<std::future<Broken>> runs;
  for (const BreakCase& c : cases) runs.push_back(std::async(std::launch::async, breakJob, c));
  const std::string wholeJob = presetOneTextJob(300);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const BreakCase& c = cases[i];
    SCOPED_TRACE(c.name);
    const Broken b = runs[i].get();
    EXPECT_EQ(b.status, 0) << lastOf(b.transcript);
    EXPECT_LT(b.secondsAfterBreak, 1.5) << "the break was not acted on at once";
    ASSERT_TRUE(b.captured.ends_with(jobAbandoned)) << "the printer was left inside the job: "
                                                    << b.captured.substr(b.captured.size() > 80 ? b.captured.size() - 80 : 0);
    const std::string before = b.captured.substr(0, b.captured.size() - jobAbandoned.size());
    EXPECT_TRUE(wholeJob.starts_with(before)) << "the job's bytes came other than in order";
    if (c.lineSpeed == testLineSpeed) {
      EXPECT_EQ(before, textCommands) << "the break in a pause let more of the job out";
    } else {
      EXPECT_GT(before.size(), (textJobStart + presetOnePrologue).size()) << "the text had not begun";
    }
    EXPECT_TRUE(b.pages.empty()) << "the broken-off job printed";
  }
}

// On a terminal the break key is Ctrl-C typed in the pane.
TEST(FaultBrokenJob, CtrlCInATerminalDuringThePausesSendsNoMoreOfTheJob) {
  TmuxScreen tmux;
  const std::filesystem::path dir = tmux.scratch();
  std::ofstream(dir / "job.txt", std::ios::binary) << numberedFile(300);
  VirtualPrinter printer(dir);
  tmux.start(shellQuoted(PAGEWERK_BINARY), {{"LC_ALL", "C.UTF-8"}, {"PAGEWERK_COM1", printer.link().string()}}, dir);
  ASSERT_NO_FATAL_FAILURE(startTextJob(tmux, "JOB.TXT"));
  std::this_thread::sleep_for(500ms);
  tmux.press("C-c");
  ASSERT_TRUE(tmux.waitFor("*Break*", 1500ms)) << tmux.text();
  EXPECT_FALSE(tmux.waitFor("BEING SENT TO PRINTER", 10ms)) << tmux.text();
  ASSERT_TRUE(tmux.waitFor("Hit any key to return to system")) << tmux.text();
  tmux.press("Enter");
  EXPECT_EQ(tmux.waitForExit(), 0);
  EXPECT_EQ(printer.settledCapture(), textCommands + jobAbandoned);
}

}  // namespace
}  // namespace pagewerk::testing
