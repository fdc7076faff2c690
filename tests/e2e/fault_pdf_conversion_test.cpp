// A long PDF conversion broken off: by Ctrl-C on the keyboard, or by a
// terminating signal. The program ends at once, as a break ends it anywhere
// else; the converter is killed and reaped, its temporary files are gone,
// and the printer received nothing.
#include <signal.h>

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "e2e/fault_runs.hpp"
#include "support/pdf_making.hpp"
#include "support/printer_job_bytes.hpp"

namespace pagewerk::testing {
namespace {

using namespace std::chrono_literals;

constexpr int bigPages = 300;

// A PDF of 300 full pages, which pdftops takes seconds to convert; made once.
class PdfConversionBrokenOff : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    made_ = new TempDir;
    writePdf(made_->path() / "big.pdf", textPagesProgram(bigPages, 150, 5));
  }
  static void TearDownTestSuite() {
    delete made_;
    made_ = nullptr;
  }
  // A directory with the PDF as BIG.PDF and an empty one for the temporary files.
  static void prepare(const TempDir& dir) {
    std::filesystem::copy_file(made_->path() / "big.pdf", dir.path() / "big.pdf");
    std::filesystem::create_directory(dir.path() / "tmp");
  }
  static TempDir* made_;
};
TempDir* PdfConversionBrokenOff::made_ = nullptr;

// Shown from the first page on (several pages may go by between two looks).
const std::string conversionUnderWay = " of " + std::to_string(bigPages);

struct BreakCase {
  const char* name;
  int signal;  // 0: the key Ctrl-C
};

TEST_F(PdfConversionBrokenOff, TheProgramEndsWithinASecondAndLeavesNoConverterAndNoFiles) {
  const BreakCase cases[] = {{"Ctrl-C", 0}, {"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}};
  for (const BreakCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    prepare(dir);
    const std::filesystem::path temporary = dir.path() / "tmp";
    VirtualPrinter printer(dir.path());
    RunningProgram program(dir.path(), printer.link(), {{"TMPDIR", temporary.string()}});
    program.type("3\rBIG.PDF\r");
    ASSERT_TRUE(program.waitForText(conversionUnderWay, 30s)) << lastOf(program.transcript());
    ASSERT_EQ(processesMentioning((temporary / "pagewerk-pdf-").string()).size(), 1u) << "no converter running";
    const auto before = std::chrono::steady_clock::now();
    if (c.signal == 0) {
      program.type("\x03");
    } else {
      program.signal(c.signal);
    }
    EXPECT_EQ(program.waitForExit(1s), 0) << "still running a second later";
    EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);
    EXPECT_TRUE(processesMentioning((temporary / "pagewerk-pdf-").string()).empty()) << "a converter was left behind";
    EXPECT_TRUE(entriesBelow(temporary).empty()) << entriesBelow(temporary).front();
    EXPECT_EQ(printer.settledCapture(), "");
  }
}

std::string doubleLine(int count) {
  std::string line;
  for (int i = 0; i < count; ++i) line += "\u2550";
  return line;
}

int pageShown(const std::string& row) {
  std::smatch found;
  static const std::regex page(": page ([0-9]+) of ");
  return std::regex_search(row, found, page) ? std::stoi(found[1]) : -1;
}

// As a user meets it at the terminal: the sending screen says what is being
// converted and the page the converter has reached; Ctrl-C ends the program
// as a break does everywhere (*Break*, then a key to return to the system).
TEST_F(PdfConversionBrokenOff, TheSendingScreenShowsTheConversionAndCtrlCBreaksIt) {
  TmuxScreen tmux;
  const std::filesystem::path dir = tmux.scratch();
  std::filesystem::copy_file(made_->path() / "big.pdf", dir / "big.pdf");
  std::filesystem::create_directory(dir / "tmp");
  VirtualPrinter printer(dir);
  tmux.start(shellQuoted(PAGEWERK_BINARY),
             {{"LC_ALL", "C.UTF-8"}, {"PAGEWERK_COM1", printer.link().string()}, {"TMPDIR", (dir / "tmp").string()}},
             dir);
  startSendingFile(tmux, "BIG.PDF");
  if (::testing::Test::HasFatalFailure()) return;
  ASSERT_TRUE(tmux.waitFor(conversionUnderWay, 30s)) << tmux.text();

  EXPECT_EQ(tmux.row(1), doubleLine(20) + " BEING SENT TO PRINTER " + doubleLine(20)) << tmux.text();
  const std::string prefix = "Converting C:\\BIG.PDF to PostScript level 2: page ";
  EXPECT_TRUE(tmux.row(3).starts_with(prefix)) << tmux.text();
  EXPECT_EQ(tmux.row(12), doubleLine(30) + " MESSAGES FROM PRINTER") << tmux.text();
  // The page shown moves on while the converter works (bounded: a loaded
  // machine may hold the converter back for a while).
  const int first = pageShown(tmux.row(3));
  int later = first;
  for (const auto giveUp = std::chrono::steady_clock::now() + 10s;
       later == first && std::chrono::steady_clock::now() < giveUp;) {
    std::this_thread::sleep_for(20ms);
    later = pageShown(tmux.row(3));
  }
  EXPECT_GT(later, first) << "the page shown does not follow the converter";
  EXPECT_LT(later, bigPages) << "the conversion ended before the break";

  const auto before = std::chrono::steady_clock::now();
  tmux.press("C-c");
  ASSERT_TRUE(tmux.waitFor("Hit any key to return to system", 2s)) << tmux.text();
  EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);
  // The status row keeps the conversion's last word; "*Break*" comes on the
  // row below it, not glued to the page figure.
  EXPECT_TRUE(tmux.row(3).starts_with(prefix)) << tmux.text();
  EXPECT_TRUE(tmux.row(3).ends_with(conversionUnderWay)) << tmux.text();
  EXPECT_EQ(tmux.row(4), "*Break*") << tmux.text();
  EXPECT_EQ(tmux.row(5), "Hit any key to return to system") << tmux.text();
  EXPECT_EQ(tmux.row(1), doubleLine(20) + " BEING SENT TO PRINTER " + doubleLine(20)) << tmux.text();
  EXPECT_TRUE(processesMentioning((dir / "tmp" / "pagewerk-pdf-").string()).empty()) << "a converter was left behind";
  EXPECT_TRUE(entriesBelow(dir / "tmp").empty());
  tmux.type("x");
  EXPECT_EQ(tmux.waitForExit(), 0);
  EXPECT_EQ(printer.settledCapture(), "");
}

}  // namespace
}  // namespace pagewerk::testing
