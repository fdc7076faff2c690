// Fault runs against the virtual printer: a printer that floods the line,
// one that opens a message and never closes it, one that answers nothing,
// and one killed in the middle of a job. Each run must end with a clear
// message or go on normally, within the time-outs the program states. Runs
// wait out the operations' pauses in real time, so they go side by side.
#include <gtest/gtest.h>

#include <future>
#include <string>

#include "e2e/fault_runs.hpp"
#include "support/printer_job_bytes.hpp"

namespace pagewerk::testing {
namespace {

using namespace std::chrono_literals;

const std::string overflowReport = "Communication-buffer overflow in line 0 of module PAGEWERK at address ";
const std::string idleStatus = "%%[ status: idle ]%%";

struct ResetRun {
  std::optional<int> status;
  std::string transcript;
  bool reachedPrompt = false;
  double secondsToPrompt = 0;
};

// Choice 4 against a printer started with the given switches; Enter at its
// last prompt once it shows, then choice 5.
ResetRun resetAgainst(std::vector<std::string> switches) {
  TempDir dir;
  VirtualPrinter printer(dir.path(), std::move(switches));
  RunningProgram program(dir.path(), printer.link());
  program.type("4\r");
  ResetRun run;
  run.reachedPrompt = program.waitForText("Press return to continue", 20s);
  run.secondsToPrompt = program.seconds();
  if (run.reachedPrompt) program.type("\r5\r");
  run.status = program.waitForExit(20s);
  run.transcript = program.transcript();
  return run;
}

// The reset asks twice: 20 (a burst of N), then 4 20 (a byte 4 and another
// burst of N) while the first burst has been read. So N = 511 fills the
// 512-byte receive buffer exactly at the second look, and N = 512 brings the
// 513th byte, which must be lost and reported.
TEST(FaultPrinter, TheReceiveBufferHolds512BytesAndThe513thEndsWithOverflow) {
  auto full = std::async(std::launch::async, resetAgainst, std::vector<std::string>{"--flood", "511"});
  auto over = std::async(std::launch::async, resetAgainst, std::vector<std::string>{"--flood", "512"});
  {
    SCOPED_TRACE("511 bytes a burst: every byte shown, the operation goes on");
    const ResetRun run = full.get();
    EXPECT_TRUE(run.reachedPrompt) << lastOf(run.transcript);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.transcript.find("overflow"), std::string::npos) << lastOf(run.transcript);
    // 511 bytes are 23 whole messages of 22 bytes with their line ends and
    // 5 bytes of a 24th, each burst.
    EXPECT_EQ(occurrences(run.transcript, idleStatus), 46u) << lastOf(run.transcript);
  }
  {
    SCOPED_TRACE("512 bytes a burst: the second look finds a byte lost");
    const ResetRun run = over.get();
    EXPECT_EQ(run.status, 0);
    EXPECT_FALSE(run.reachedPrompt);
    EXPECT_NE(run.transcript.find("\n" + overflowReport), std::string::npos) << lastOf(run.transcript);
    EXPECT_EQ(occurrences(run.transcript, idleStatus), 23u) << "the first look shows the first burst whole";
  }
}

TEST(FaultPrinter, AnOpenerThatNeverClosesIsShownAsItIsAndHoldsNothing) {
  const ResetRun run = resetAgainst({"--stray-opener"});
  EXPECT_TRUE(run.reachedPrompt) << lastOf(run.transcript);
  EXPECT_EQ(run.status, 0);
  // Both answers are shown unfinished, each after 2 s without a new byte.
  EXPECT_EQ(occurrences(run.transcript, "%%[ status: idle \n"), 2u) << lastOf(run.transcript);
  // Two pauses of 2 s, two looks bounded by 2 s of silence each, and slack.
  EXPECT_LT(run.secondsToPrompt, 12.0);
}

TEST(FaultPrinter, ASilentPrinterGetsTheWholeJobAndTheMenuComesBack) {
  TempDir dir;
  dir.write("more.txt", numberedFile(61));
  VirtualPrinter printer(dir.path(), {"--silent"});
  RunningProgram program(dir.path(), printer.link());
  program.type("2\rMORE.TXT\r1\r");
  // The job's pauses (7 s) and the line; then the menu again.
  EXPECT_TRUE(program.waitForText("Terminate the program\n\nChoice? ", 20s, 2)) << lastOf(program.transcript());
  program.type("5\r");
  EXPECT_EQ(program.waitForExit(5s), 0);
  EXPECT_EQ(printer.settledCapture(), presetOneTextJob(61));
  EXPECT_EQ(occurrences(program.transcript(), "%%["), 0u);
}

// Killed, the printer's end of the line is gone: sending cannot go on and
// the program waits for it as for a printer that holds its lines off
// (scripts/fault-runs.sh waits out the 60 s to "Device timeout"). Here the
// wait must still take the break key at once, and nothing may be touched.
TEST(FaultPrinter, APrinterKilledInTheMiddleOfATextJobLeavesAWaitTheBreakKeyEnds) {
  TempDir dir;
  const std::string text = numberedFile(300);
  dir.write("job.txt", text);
  VirtualPrinter printer(dir.path(), {}, 9600);
  RunningProgram program(dir.path(), printer.link());
  program.type("2\rJOB.TXT\r1\r");
  ASSERT_TRUE(program.waitForText("line 20\n", 20s)) << lastOf(program.transcript());
  printer.signal(SIGKILL);
  std::this_thread::sleep_for(1500ms);
  EXPECT_TRUE(program.running()) << "ended without a word: " << lastOf(program.transcript());
  program.type("\x03");
  const auto broke = std::chrono::steady_clock::now();
  EXPECT_EQ(program.waitForExit(5s), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - broke, 2s);
  EXPECT_NE(program.transcript().find("*Break*"), std::string::npos) << lastOf(program.transcript());
  EXPECT_EQ(dir.read("job.txt"), text);
}

}  // namespace
}  // namespace pagewerk::testing
