// What the printer says about a short job reaches the screen on every kind
// of line: the status answer to the request that opens the job comes back
// after the job's last byte has been handed over (a round trip or two on a
// network), so the program looks on until the line is quiet.
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>
#include <vector>

#include "e2e/fault_runs.hpp"
#include "support/printer_job_bytes.hpp"
#include "support/ser2net_process.hpp"

namespace pagewerk::testing {
namespace {

enum class Line { pseudoTerminal, rfc2217ViaSer2net, rawViaSer2net, rawStraight };

struct ShortJob {
  ScriptedRun run;
  std::string received;
};

// Each set-up prints the 8-line file three times, one run after the other.
std::vector<ShortJob> printShortJobs(Line line) {
  TempDir dir;
  dir.write("short.txt", numberedFile(8));
  VirtualPrinter printer(dir.path(), {}, 9600,
                         line == Line::rawStraight ? VirtualPrinter::Line::tcp : VirtualPrinter::Line::pseudoTerminal);
  std::unique_ptr<Ser2netProcess> server;
  if (line == Line::rfc2217ViaSer2net || line == Line::rawViaSer2net) {
    server = std::make_unique<Ser2netProcess>(dir.path(), std::filesystem::read_symlink(printer.link()).string());
  }
  std::string com1;
  switch (line) {
    case Line::pseudoTerminal: com1 = printer.link().string(); break;
    case Line::rfc2217ViaSer2net: com1 = server->rfc2217Url(); break;
    case Line::rawViaSer2net: com1 = server->rawUrl(); break;
    case Line::rawStraight: com1 = "socket://" + printer.address(); break;
  }
  std::vector<ShortJob> jobs;
  for (int i = 0; i < 3; ++i) {
    const std::size_t before = printer.settledCapture().size();
    ShortJob job;
    job.run = runScripted(dir.path(), "2\rSHORT.TXT\r1\r5\r", com1);
    job.received = printer.settledCapture().substr(before);
    jobs.push_back(std::move(job));
  }
  return jobs;
}

TEST(PrintingAnswers, TheStatusAnswerToAShortJobShowsOnEveryKindOfLine) {
  const struct {
    Line line;
    const char* name;
  } lines[] = {
      {Line::pseudoTerminal, "the serial line (pseudo-terminal)"},
      {Line::rfc2217ViaSer2net, "rfc2217:// through ser2net"},
      {Line::rawViaSer2net, "socket:// through ser2net"},
      {Line::rawStraight, "socket:// straight to the printer's port"},
  };
  std::vector<std::future<std::vector<ShortJob>>> runs;
  for (const auto& l : lines) runs.push_back(std::async(std::launch::async, printShortJobs, l.line));
  for (std::size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(lines[i].name);
    const std::vector<ShortJob> jobs = runs[i].get();
    for (const ShortJob& job : jobs) {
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
