// What the printer says about a short job reaches the screen on every kind
// of line: the status answer to the request that opens the job comes back
// after the job's last byte has been handed over (a round trip or two on a
// network), so the program looks on until the line is quiet.
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "e2e/fault_runs.hpp"
#include "e2e/printer_lines.hpp"
#include "support/printer_job_bytes.hpp"

namespace pagewerk::testing {
namespace {

// Each kind of line prints the 8-line file three times, one run after the other.
std::vector<PrinterOnLine::Job> printShortJobs(PrinterLine line) {
  TempDir dir;
  dir.write("short.txt", numberedFile(8));
  PrinterOnLine printer(dir.path(), line, 9600);
  std::vector<PrinterOnLine::Job> jobs;
  for (int i = 0; i < 3; ++i) jobs.push_back(printer.run(dir.path(), "2\rSHORT.TXT\r1\r5\r"));
  return jobs;
}

TEST(PrintingAnswers, TheStatusAnswerToAShortJobShowsOnEveryKindOfLine) {
  std::vector<std::future<std::vector<PrinterOnLine::Job>>> runs;
  for (const PrinterLine line : everyPrinterLine) runs.push_back(std::async(std::launch::async, printShortJobs, line));
  for (std::size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(printerLineName(everyPrinterLine[i]));
    for (const PrinterOnLine::Job& job : runs[i].get()) {
      EXPECT_EQ(job.run.status, 0) << lastOf(job.run.transcript);
      EXPECT_EQ(job.received, presetOneTextJob(8));
      // The status answer, shown in the message window before the menu
      // comes back.
      const auto answer = job.run.transcript.find("%%[ status: ");
      const auto menu = job.run.transcript.rfind("Choice? ");
      EXPECT_NE(answer, std::string::npos) << lastOf(job.run.transcript);
      EXPECT_LT(answer, menu) << lastOf(job.run.transcript);
    }
  }
}

}  // namespace
}  // namespace pagewerk::testing
