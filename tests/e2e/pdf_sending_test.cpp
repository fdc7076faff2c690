// Choice 3 with a PDF in the real binary, against the virtual printer: the
// PDF is converted on the way and printed with its pages and text; one that
// cannot be converted leaves the printer alone and the menu comes back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/fault_runs.hpp"
#include "support/pdf_making.hpp"
#include "support/printer_job_bytes.hpp"
#include "support/scoped_variable.hpp"

namespace pagewerk::testing {
namespace {

using namespace std::chrono_literals;

const std::string twoPages =
    "%!PS\n/Courier findfont 12 scalefont setfont\n"
    "72 700 moveto (First page alpha) show showpage\n"
    "72 700 moveto (Second page bravo) show showpage\n";

TEST(PdfSending, APdfIsPrintedWithItsPagesAndTextInsideTheFramingOfAPostScriptFile) {
  TempDir dir;
  writePdf(dir.path() / "two.pdf", twoPages);
  VirtualPrinter printer(dir.path());
  // Uncompressed, so that the PostScript can be read in the capture (the
  // compressed ones have tests of their own).
  const ScopedVariable compression("PAGEWERK_LINE_COMPRESSION", "off");
  const ScriptedRun run = runScripted(dir.path(), "3\rTWO.PDF\r", printer.link());
  EXPECT_EQ(run.status, 0) << lastOf(run.transcript);
  EXPECT_NE(run.transcript.find("Converting C:\\TWO.PDF to PostScript level 2"), std::string::npos)
      << lastOf(run.transcript);
  // In the transcript each update of the page count is a line of its own.
  std::size_t updates = 0;
  for (std::size_t at = run.transcript.find("Converting C:"); at != std::string::npos;
       at = run.transcript.find("Converting C:", at + 1)) {
    ++updates;
    const std::size_t lineEnd = run.transcript.find('\n', at);
    ASSERT_NE(lineEnd, std::string::npos);
    const std::string line = run.transcript.substr(at, lineEnd - at);
    EXPECT_EQ(line.find("Converting", 1), std::string::npos) << "updates run together: " << line;
    EXPECT_TRUE(at == 0 || run.transcript[at - 1] == '\n') << run.transcript.substr(at > 40 ? at - 40 : 0, 120);
  }
  EXPECT_GE(updates, 2u) << lastOf(run.transcript);

  const std::string captured = printer.settledCapture();
  ASSERT_TRUE(captured.starts_with(postScriptJobStart) && captured.ends_with(jobEnd)) << captured.substr(0, 200);
  const std::string middle =
      captured.substr(postScriptJobStart.size(), captured.size() - postScriptJobStart.size() - jobEnd.size());
  EXPECT_TRUE(middle.starts_with("%!PS")) << middle.substr(0, 100);
  EXPECT_EQ(middle.find("%PDF-"), std::string::npos);

  const std::vector<std::string> pages = settledPrintedPages(printer.jobsDir());
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_NE(pages[0].find("First page alpha"), std::string::npos) << pages[0];
  EXPECT_NE(pages[1].find("Second page bravo"), std::string::npos) << pages[1];
}

struct RefusedCase {
  const char* name;
  std::string bytes;
  RunningProgram::Environment environment;
  std::string reason;  // the start of what follows "This PDF cannot be converted: "
};

TEST(PdfSending, APdfThatCannotBeConvertedSendsNothingAndTheMenuComesBack) {
  TempDir made;
  writePdf(made.path() / "two.pdf", twoPages);
  const std::string whole = fileText(made.path() / "two.pdf");
  const RefusedCase cases[] = {
      {"damaged", whole.substr(0, whole.size() / 2), {}, "Syntax Error: "},
      {"only the first bytes of a PDF", "%PDF-", {}, "Syntax Error: "},
      {"the converter missing", whole, {{"PATH", (made.path() / "nothing-here").string()}},
       "pdftops is missing: install poppler-utils"},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write("job.pdf", c.bytes);
    VirtualPrinter printer(dir.path());
    RunningProgram program(dir.path(), printer.link(), c.environment);
    program.type("3\rJOB.PDF\r");
    ASSERT_TRUE(program.waitForText("Press return to continue", 20s)) << lastOf(program.transcript());
    const std::string shown = program.transcript();
    EXPECT_NE(shown.find("\nThis PDF cannot be converted: " + c.reason), std::string::npos) << lastOf(shown);
    program.type("\r");
    ASSERT_TRUE(program.waitForText("Choice?", 10s, 2)) << lastOf(program.transcript());
    program.type("5\r");
    EXPECT_EQ(program.waitForExit(10s), 0);
    EXPECT_EQ(printer.settledCapture(), "");
  }
}

// The converters are found through PATH like any command. An empty or
// relative element of it ("", ".", "bin") is searched from where the
// converter starts, its private directory, which holds nothing but the job's
// own files: a program of the converter's name planted where pagewerk was
// started is never run.
TEST(PdfSending, RelativePathElementsNeverRunAProgramPlantedInTheWorkingDirectory) {
  TempDir dir;
  writePdf(dir.path() / "two.pdf", twoPages);
  const std::string planted = "#!/bin/sh\necho ran > " + shellQuoted((dir.path() / "planted-ran").string()) + "\n";
  for (const char* place : {"pdftops", "bin/pdftops"}) {
    std::filesystem::create_directories((dir.path() / place).parent_path());
    std::filesystem::permissions(dir.write(place, planted), std::filesystem::perms::owner_all);
  }
  VirtualPrinter printer(dir.path());
  // Each kind of relative element, in front of the real converter's place.
  const ScopedVariable path("PATH", std::string(".::bin:") + std::getenv("PATH"));
  const ScopedVariable compression("PAGEWERK_LINE_COMPRESSION", "off");
  const ScriptedRun run = runScripted(dir.path(), "3\rTWO.PDF\r", printer.link());
  EXPECT_EQ(run.status, 0) << lastOf(run.transcript);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "planted-ran")) << "the planted program ran";
  EXPECT_TRUE(printer.settledCapture().starts_with(postScriptJobStart + "%!PS")) << lastOf(run.transcript);
}

TEST(PdfSending, AnUnknownPdfSettingIsRefusedAtStart) {
  TempDir dir;
  const ScopedVariable pdf("PAGEWERK_PDF", "level3");
  const ScriptedRun run = runScripted(dir.path(), "", dir.path() / "no-printer", 10);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(dir.read("errors"), "pagewerk: PAGEWERK_PDF must be level2 (the default), level1, gs-level2 or raw.\n");
  EXPECT_EQ(run.transcript, "");
}

}  // namespace
}  // namespace pagewerk::testing
