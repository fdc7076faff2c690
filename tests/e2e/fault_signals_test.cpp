// SIGTERM and SIGHUP in the middle of an operation: the program ends its
// normal way at once, what it wrote is flushed and kept as a true prefix of
// what a whole run writes, the input is untouched and the terminal is given
// back in the mode it had.
#include <signal.h>

#include <gtest/gtest.h>

#include <future>
#include <string>

#include "e2e/fault_runs.hpp"
#include "e2e/terminal_e2e.hpp"
#include "support/printer_job_bytes.hpp"

namespace pagewerk::testing {
namespace {

using namespace std::chrono_literals;

// Lines long enough that a conversion runs for a noticeable while: about
// 100 MB of input, 110 MB of PostScript.
std::string longInput() {
  std::string text;
  const std::string padding(80, 'x');
  text.reserve(1'000'000 * 100);
  for (int i = 1; i <= 1'000'000; ++i) text += "line " + std::to_string(i) + " " + padding + "\r\n";
  return text;
}

const std::string conversionKeys = "1\rBIG.TXT\rOUT.PS\r1\r";

std::uintmax_t sizeOf(const std::filesystem::path& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  return error ? 0 : size;
}

struct Interrupted {
  std::optional<int> status;
  double secondsAfterSignal = 0;
  std::string output;
};

// Converts dir's BIG.TXT and sends the signal once a few megabytes of the
// output are written; the keyboard stays open, so only the signal ends it.
Interrupted convertUntil(const std::filesystem::path& dir, int signal) {
  RunningProgram program(dir, dir / "no-printer");
  program.type(conversionKeys);
  const auto giveUp = std::chrono::steady_clock::now() + 20s;
  while (sizeOf(dir / "OUT.PS") < 4'000'000 && program.running() && std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::sleep_for(1ms);
  }
  const auto sent = std::chrono::steady_clock::now();
  program.signal(signal);
  Interrupted run;
  run.status = program.waitForExit(10s);
  run.secondsAfterSignal = std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
  run.output = fileText(dir / "OUT.PS");
  return run;
}

TEST(FaultSignals, ASignalDuringAConversionEndsItAtTheNextLineWithTheFileFlushed) {
  const std::string input = longInput();
  TempDir whole;
  whole.write("big.txt", input);
  {
    RunningProgram program(whole.path(), whole.path() / "no-printer");
    program.type(conversionKeys + "5\r");
    ASSERT_EQ(program.waitForExit(30s), 0) << lastOf(program.transcript());
  }
  const std::string complete = whole.read("OUT.PS");
  ASSERT_GT(complete.size(), input.size());

  for (int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGHUP");
    TempDir dir;
    dir.write("big.txt", input);
    const Interrupted run = convertUntil(dir.path(), signal);
    EXPECT_EQ(run.status, 0);
    EXPECT_LT(run.secondsAfterSignal, 2.0);
    EXPECT_GE(run.output.size(), 4'000'000u);
    EXPECT_LT(run.output.size(), complete.size()) << "the conversion ran on to its end after the signal";
    EXPECT_EQ(complete.compare(0, run.output.size(), run.output), 0) << "not a prefix of the whole output";
    // The signal is seen before a line is read, so the stream stops after a
    // whole line: a text line, or a page's moveto or showpage.
    EXPECT_TRUE(run.output.ends_with("\r\n")) << "the last line is not whole";
    EXPECT_EQ(dir.read("big.txt"), input);
  }
}


// A text job on the virtual printer at 9600 bit/s in tmux, with the program's
// process id left in dir/pid; returns once a few lines have gone out.
void startPrinting(TmuxScreen& tmux, const std::filesystem::path& dir, const VirtualPrinter& printer) {
  tmux.start(recordedRun,
             {{"LC_ALL", "C.UTF-8"}, {"PAGEWERK_COM1", printer.link().string()}, {"PAGEWERK", PAGEWERK_BINARY}},
             dir);
  ASSERT_NO_FATAL_FAILURE(startTextJob(tmux, "JOB.TXT"));
  ASSERT_TRUE(tmux.waitFor("line 10", 20s)) << tmux.text();
}

// A job broken off half-way ends on the printer with the interrupt byte and
// the end-of-job byte: what came before them, or the whole capture (with a
// test failure) when they are missing.
std::string jobBeforeItsEnding(const std::string& captured) {
  const std::string ending = "\x03\x04";
  EXPECT_TRUE(captured.ends_with(ending)) << "the job was left unfinished on the printer";
  return captured.ends_with(ending) ? captured.substr(0, captured.size() - ending.size()) : captured;
}

bool gone(pid_t pid, std::chrono::milliseconds within) {
  const auto giveUp = std::chrono::steady_clock::now() + within;
  while (::kill(pid, 0) == 0) {
    if (std::chrono::steady_clock::now() >= giveUp) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

TEST(FaultSignals, SigtermInTheMiddleOfAPrintJobGivesTheTerminalBackAndSendsNothingWrong) {
  TempDir dir;
  const std::string text = numberedFile(300);
  dir.write("job.txt", text);
  VirtualPrinter printer(dir.path(), {}, 9600);
  TmuxScreen tmux;
  startPrinting(tmux, dir.path(), printer);
  const pid_t pid = std::stoi(dir.read("pid"));
  ::kill(pid, SIGTERM);
  EXPECT_EQ(tmux.waitForExit(3s), 0) << tmux.text();
  EXPECT_EQ(tmux.query("#{alternate_on}"), "0");
  EXPECT_EQ(dir.read("after"), dir.read("before"));
  const std::string captured = jobBeforeItsEnding(printer.settledCapture());
  const std::string whole = presetOneTextJob(300);
  EXPECT_LT(captured.size(), whole.size());
  EXPECT_EQ(whole.compare(0, captured.size(), captured), 0) << "the printer got bytes of no job";
  EXPECT_EQ(dir.read("job.txt"), text);
}

// Closing the terminal: the tmux server goes, and with it the pane.
TEST(FaultSignals, TheTerminalClosedInTheMiddleOfAPrintJobEndsTheProgram) {
  TempDir dir;
  const std::string text = numberedFile(300);
  dir.write("job.txt", text);
  VirtualPrinter printer(dir.path(), {}, 9600);
  pid_t pid = -1;
  {
    TmuxScreen tmux;
    startPrinting(tmux, dir.path(), printer);
    pid = std::stoi(dir.read("pid"));
  }
  EXPECT_TRUE(gone(pid, 3s)) << "still running after its terminal closed";
  const std::string captured = jobBeforeItsEnding(printer.settledCapture());
  const std::string whole = presetOneTextJob(300);
  EXPECT_LT(captured.size(), whole.size());
  EXPECT_EQ(whole.compare(0, captured.size(), captured), 0);
  EXPECT_EQ(dir.read("job.txt"), text);
}

// Every signal whose default action ends a process, sent from outside while
// the menu waits: the terminal comes back in its mode, off the alternate
// screen, and the program ends its usual way.
TEST(FaultSignals, EverySignalThatWouldEndTheProgramGivesTheTerminalBack) {
  const std::pair<int, const char*> signals[] = {
      {SIGUSR1, "SIGUSR1"}, {SIGUSR2, "SIGUSR2"}, {SIGALRM, "SIGALRM"}, {SIGVTALRM, "SIGVTALRM"},
      {SIGPROF, "SIGPROF"}, {SIGXCPU, "SIGXCPU"}, {SIGPWR, "SIGPWR"},   {SIGIO, "SIGIO"},
      {SIGSTKFLT, "SIGSTKFLT"}, {SIGRTMIN, "SIGRTMIN"}, {SIGRTMAX, "SIGRTMAX"}, {SIGTERM, "SIGTERM"},
  };
  for (const auto& [number, name] : signals) {
    SCOPED_TRACE(name);
    TmuxScreen tmux;
    startWithProgram(tmux, recordedRun);
    const std::filesystem::path dir = tmux.scratch();
    ASSERT_TRUE(tmux.waitFor("Choice?")) << tmux.text();
    ASSERT_EQ(tmux.query("#{alternate_on}"), "1");
    ::kill(std::stoi(fileText(dir / "pid")), number);
    EXPECT_EQ(tmux.waitForExit(3s), 0) << tmux.text();
    EXPECT_EQ(tmux.query("#{alternate_on}"), "0");
    EXPECT_EQ(fileText(dir / "after"), fileText(dir / "before"));
  }
}

}  // namespace
}  // namespace pagewerk::testing
