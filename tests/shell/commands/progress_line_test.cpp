// The progress line's text, and what counts as a printer's report of an
// error in the job.
#include "shell/commands/progress_line.hpp"

#include <gtest/gtest.h>

#include "shell/commands/command_reporter.hpp"

namespace pagewerk {
namespace {

TEST(ProgressLine, FiguresAsTheyRead) {
  struct Case {
    ProgressFigures figures;
    std::string text;
  };
  const Case cases[] = {
      {{"notes.txt", 0, 49152, 0}, "notes.txt: 0 bytes of 48.0 KiB (0%), --:-- left"},
      // 960 bytes a second: the 36 KiB still to go take 38.4 s.
      {{"notes.txt", 9600, 46464, 10}, "notes.txt: 9600 bytes of 45.4 KiB (20%), 0:38 left"},
      {{"big.txt", 5u << 20, 20u << 20, 3600}, "big.txt: 5.0 MiB of 20.0 MiB (25%), 3:00:00 left"},
      {{"done.ps", 100, 100, 2}, "done.ps: 100 bytes of 100 bytes (100%), 0:00 left"},
      {{"empty.ps", 0, 0, 0}, "empty.ps: 0 bytes of 0 bytes (100%), --:-- left"},
      // Before a second has passed there is no rate to speak of.
      {{"notes.txt", 500, 1000, 0.5}, "notes.txt: 500 bytes of 1000 bytes (50%), --:-- left"},
      {{"standard input", 12288, std::nullopt, 12.8}, "standard input: 12.0 KiB sent, 960 bytes/s"},
      {{"standard input", 0, std::nullopt, 5}, "standard input: 0 bytes sent, --/s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(progressText(c.figures), c.text);
  }
}

TEST(ProgressLine, PrinterErrorsAreTheErrorAndPrinterErrorMessages) {
  struct Case {
    const char* message;
    bool error;
  };
  const Case cases[] = {
      {"%%[ Error: undefined; OffendingCommand: frob ]%%", true},
      {"%%[Error: ioerror ]%%", true},
      {"%%[ PrinterError: out of paper ]%%", true},
      {"abc%%[ Error: x ]%%", true},
      {"%%[ status: idle ]%%", false},
      {"%%[ Flushing: rest of job (to end-of-file) will be ignored ]%%", false},
      {"%%[ status: busy; source: serial 25; Error: none ]%%", false},
      {"Error: without an opener", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(reportsPrinterError(c.message), c.error);
  }
}

}  // namespace
}  // namespace pagewerk
