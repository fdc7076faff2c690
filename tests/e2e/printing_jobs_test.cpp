// The three printer operations of the real binary, as the printer sees them:
// every byte the virtual printer received, compared whole, and the pages it
// printed. Each run waits out the operation's pauses in real time, so the
// runs go side by side.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "e2e/printing_e2e.hpp"
#include "support/printer_job_bytes.hpp"

namespace pagewerk::testing {
namespace {

struct Outcome {
  ScriptedRun run;
  std::string captured;
  std::vector<std::string> pages;
};

struct Job {
  std::string file;  // written to the drive as its host name
  std::string contents;
  std::string keys;  // from the menu choice on; the program ends at the end of them
  bool readPages = false;
};

Outcome runJob(const Job& job) {
  TempDir dir;
  if (!job.file.empty()) dir.write(job.file, job.contents);
  VirtualPrinter printer(dir.path());
  Outcome outcome;
  outcome.run = runScripted(dir.path(), job.keys, printer.link());
  outcome.captured = printer.settledCapture();
  if (job.readPages) outcome.pages = settledPrintedPages(printer.jobsDir());
  return outcome;
}

// Everything the program showed, for failure messages: the tail is enough.
std::string tailOf(const std::string& transcript) {
  return transcript.size() > 1500 ? transcript.substr(transcript.size() - 1500) : transcript;
}

const std::string postScriptFile =
    "%!PS\r\n/Courier findfont 12 scalefont setfont 72 720 moveto (bytes 4, 20, 26:) show\r\n"
    "% \x04 \x14 \x1A \r\nshowpage";

TEST(PrintingJobs, EachOperationsByteStreamAsThePrinterReceivedIt) {
  auto text60 = std::async(std::launch::async, runJob, Job{"sixty.txt", numberedFile(60), "2\rSIXTY.TXT\r1\r", true});
  auto text61 = std::async(std::launch::async, runJob, Job{"more.txt", numberedFile(61), "2\rMORE.TXT\r1\r", true});
  auto sent = std::async(std::launch::async, runJob, Job{"page.ps", postScriptFile, "3\rPAGE.PS\r"});
  auto reset = std::async(std::launch::async, runJob, Job{"", "", "4\r\r"});
  auto empty = std::async(std::launch::async, runJob, Job{"empty.txt", "", "2\rEMPTY.TXT\r1\r"});

  {
    SCOPED_TRACE("60 lines, preset 1: one page, ended by its showpage");
    const Outcome o = text60.get();
    EXPECT_EQ(o.run.status, 0) << tailOf(o.run.transcript);
    EXPECT_EQ(o.captured, presetOneTextJob(60));
    EXPECT_EQ(o.pages, std::vector<std::string>{numberedPageText(1, 60)});
  }
  {
    SCOPED_TRACE("61 lines, preset 1: the second page ends with the stream end");
    const Outcome o = text61.get();
    EXPECT_EQ(o.run.status, 0) << tailOf(o.run.transcript);
    EXPECT_EQ(o.captured, presetOneTextJob(61));
    EXPECT_EQ(o.pages, (std::vector<std::string>{numberedPageText(1, 60), numberedPageText(61, 61)}));
    EXPECT_NE(o.run.transcript.find("line 61\n"), std::string::npos) << "no echo of the last line";
    EXPECT_NE(o.run.transcript.find("\n************************showpage***********************\n"), std::string::npos);
  }
  {
    SCOPED_TRACE("a PostScript file holding the bytes 4, 20 and 26, without a final line end");
    const Outcome o = sent.get();
    EXPECT_EQ(o.run.status, 0) << tailOf(o.run.transcript);
    EXPECT_EQ(o.captured, postScriptJobStart + postScriptFile + jobEnd);
  }
  {
    SCOPED_TRACE("the reset");
    const Outcome o = reset.get();
    EXPECT_EQ(o.run.status, 0) << tailOf(o.run.transcript);
    EXPECT_EQ(o.captured, "\x14\x04\x14");
    EXPECT_NE(o.run.transcript.find("Press return to continue"), std::string::npos) << tailOf(o.run.transcript);
  }
  {
    SCOPED_TRACE("an empty text file: the framing and the prologue, no page");
    const Outcome o = empty.get();
    EXPECT_EQ(o.run.status, 0) << tailOf(o.run.transcript);
    EXPECT_EQ(o.captured, textJobStart + presetOnePrologue + jobEnd);
  }
}

// A custom style that sets the lines upwards: the printer runs the job and
// prints both lines (a minus sign glued to the prologue's "0 0" used to end
// the job with an error before anything printed).
TEST(PrintingJobs, ANegativeLineAdvancePrints) {
  const Outcome o = runJob(Job{"up.txt", "first\r\nsecond\r\n", "2\rUP.TXT\r7\r12\r-12\r100\r50\r1\r0\r", true});
  EXPECT_EQ(o.run.status, 0) << tailOf(o.run.transcript);
  ASSERT_EQ(o.pages.size(), 1u) << o.captured.substr(0, 200);
  EXPECT_NE(o.pages[0].find("first"), std::string::npos) << o.pages[0];
  EXPECT_NE(o.pages[0].find("second"), std::string::npos) << o.pages[0];
}

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// Keys typed ahead, as a script gives them all at once, leave every pause
// its time: the reset shows both of the printer's answers, and a text job's
// status request comes after the 2 s and 3 s pauses, as with a person who
// types each answer when it is asked for.
TEST(PrintingJobs, KeysTypedAheadLeaveThePausesTheirTime) {
  auto reset = std::async(std::launch::async, runJob, Job{"", "", "4\r\r5\r"});

  TempDir dir;
  dir.write("job.txt", numberedFile(3));
  VirtualPrinter printer(dir.path());
  auto run = std::async(std::launch::async, [&] { return runScripted(dir.path(), "2\rJOB.TXT\r1\r5\r", printer.link()); });
  using Clock = std::chrono::steady_clock;
  std::optional<Clock::time_point> firstByte;
  std::optional<Clock::time_point> statusRequest;
  while (run.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
    const std::string captured = fileText(dir.path() / "capture");
    if (!firstByte && !captured.empty()) firstByte = Clock::now();
    if (!statusRequest && captured.find('\x14') != std::string::npos) statusRequest = Clock::now();
  }
  const ScriptedRun text = run.get();
  EXPECT_EQ(text.status, 0) << tailOf(text.transcript);
  ASSERT_TRUE(firstByte && statusRequest) << tailOf(text.transcript);
  EXPECT_GE(*statusRequest - *firstByte, std::chrono::milliseconds(4900));
  EXPECT_EQ(printer.settledCapture(), presetOneTextJob(3));

  const Outcome o = reset.get();
  EXPECT_EQ(o.run.status, 0) << tailOf(o.run.transcript);
  EXPECT_EQ(o.captured, "\x14\x04\x14");
  EXPECT_EQ(occurrences(o.run.transcript, "status: idle"), 2u) << tailOf(o.run.transcript);
}

// A pseudo-terminal has no modem lines, so the virtual printer always lets
// the line open; a port that another program holds is what refuses it here.
// The operation gives up after the dialogue and the printer gets nothing.
TEST(PrintingJobs, AConnectionThatFailsSendsNothing) {
  TempDir dir;
  dir.write("job.txt", numberedFile(3));
  VirtualPrinter printer(dir.path());
  const int holder = ::open(printer.link().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
  const ScriptedRun run = runScripted(dir.path(), "2\rJOB.TXT\r\r", printer.link());
  ::close(holder);
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.transcript.find("Unexpected error. What have you done? Press return\n? \n"), std::string::npos)
      << tailOf(run.transcript);
  EXPECT_EQ(run.transcript.find("STYLE OF PRINTING"), std::string::npos) << "a style was asked for";
  EXPECT_EQ(printer.settledCapture(), "");
}

}  // namespace
}  // namespace pagewerk::testing
