// The sending screen of the real binary in an 80x25 terminal while a text
// file goes to the virtual printer at the line's own speed.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "e2e/printing_e2e.hpp"
#include "e2e/terminal_e2e.hpp"
#include "support/printer_job_bytes.hpp"

namespace pagewerk::testing {
namespace {

std::string doubleLine(int count) {
  std::string line;
  for (int i = 0; i < count; ++i) line += "\u2550";
  return line;
}

bool hasRowWith(const std::vector<std::string>& rows, int from, int to, const std::string& text) {
  for (int row = from; row <= to; ++row) {
    if (rows[static_cast<std::size_t>(row - 1)].find(text) != std::string::npos) return true;
  }
  return false;
}

// 100 lines of preset 1 take about two seconds at 9600 bits per second;
// after the last line the screen stands for the closing pause of 2 s.
TEST(PrintingScreen, HeadingsEchoWindowAndThePrintersMessages) {
  TmuxScreen tmux;
  const std::filesystem::path dir = tmux.scratch();
  std::ofstream(dir / "long.txt", std::ios::binary) << numberedFile(100);
  VirtualPrinter printer(dir, {}, 9600);
  tmux.start(shellQuoted(PAGEWERK_BINARY), {{"LC_ALL", "C.UTF-8"}, {"PAGEWERK_COM1", printer.link().string()}}, dir);
  ASSERT_NO_FATAL_FAILURE(startTextJob(tmux, "LONG.TXT"));

  ASSERT_TRUE(tmux.waitFor("BEING SENT TO PRINTER", std::chrono::milliseconds(8000))) << tmux.text();
  // Part-way: the lines scroll through the progress window as they go.
  ASSERT_TRUE(tmux.waitFor("line 50", std::chrono::milliseconds(10000))) << tmux.text();
  EXPECT_FALSE(tmux.waitFor("line 100", std::chrono::milliseconds(10))) << "the job was not sent line by line";
  ASSERT_TRUE(tmux.waitFor("line 100", std::chrono::milliseconds(10000))) << tmux.text();

  const std::vector<std::string> rows = tmux.rows();
  EXPECT_EQ(rows[0], doubleLine(20) + " BEING SENT TO PRINTER " + doubleLine(20));
  EXPECT_EQ(rows[1], "");
  // Each echo's line end scrolls the window, so its last row is empty.
  for (int row = 3; row <= 10; ++row) {
    EXPECT_EQ(rows[static_cast<std::size_t>(row - 1)], "line " + std::to_string(90 + row)) << tmux.text();
  }
  EXPECT_EQ(rows[10], "");
  EXPECT_EQ(rows[11], doubleLine(30) + " MESSAGES FROM PRINTER");
  // What the printer said about the job start and the status request.
  EXPECT_TRUE(hasRowWith(rows, 13, 24, "%%[ exitserver: permanent state may be changed ]%%")) << tmux.text();
  EXPECT_TRUE(hasRowWith(rows, 13, 24, "%%[ status: ")) << tmux.text();
  EXPECT_EQ(rows[24], "");

  // Back to the menu after the closing pause.
  ASSERT_TRUE(tmux.waitFor("Choice?", std::chrono::milliseconds(5000))) << tmux.text();
  tmux.type("5");
  tmux.press("Enter");
  EXPECT_EQ(tmux.waitForExit(), 0);
  EXPECT_EQ(printer.settledCapture(), presetOneTextJob(100));
}

}  // namespace
}  // namespace pagewerk::testing
