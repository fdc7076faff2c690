// The sending screen of the real binary in an 80x25 terminal while a text
// file goes to the virtual printer at the line's own speed.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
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

// 4, Enter, Enter typed in one burst: the second Enter answers "Press return
// to continue" and cuts neither of the two 2 s pauses that wait for the
// printer's answers. The first answer stands on the screen while the second
// pause runs (the second one only until the typed-ahead Enter is read).
TEST(PrintingScreen, AResetTypedInOneBurstWaitsForBothAnswers) {
  TmuxScreen tmux;
  const std::filesystem::path dir = tmux.scratch();
  VirtualPrinter printer(dir);
  tmux.start(shellQuoted(PAGEWERK_BINARY), {{"LC_ALL", "C.UTF-8"}, {"PAGEWERK_COM1", printer.link().string()}}, dir);
  ASSERT_TRUE(tmux.waitFor("Choice?")) << tmux.text();
  const auto typed = std::chrono::steady_clock::now();
  tmux.pressAll({"4", "Enter", "Enter"});
  // The answered prompt goes at once, so the screen is watched while the reset runs.
  bool menuLeft = false;
  bool menuBack = false;
  int mostAnswers = 0;
  std::string resetScreen = tmux.text();
  while (!menuBack && std::chrono::steady_clock::now() - typed < std::chrono::seconds(12)) {
    const std::vector<std::string> rows = tmux.rows();
    const bool menu = rows[0] == menuRows[0];
    menuBack = menu && menuLeft;
    menuLeft = menuLeft || !menu;
    int answers = 0;
    for (const std::string& row : rows) answers += row.find("%%[ status: idle ]%%") != std::string::npos ? 1 : 0;
    if (answers > mostAnswers) resetScreen = tmux.text();
    mostAnswers = std::max(mostAnswers, answers);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(menuBack) << tmux.text();
  EXPECT_GE(std::chrono::steady_clock::now() - typed, std::chrono::milliseconds(3900));
  EXPECT_GE(mostAnswers, 1) << resetScreen;
  tmux.type("5");
  tmux.press("Enter");
  EXPECT_EQ(tmux.waitForExit(), 0);
}

}  // namespace
}  // namespace pagewerk::testing
