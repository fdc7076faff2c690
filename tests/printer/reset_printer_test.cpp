#include "printer/reset_printer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/session.hpp"
#include "printer_fixture.hpp"

namespace pagewerk {
namespace {

using testing::PrinterFixture;

const std::vector<std::string> warning = {
    " Many programs change the state of a Postscript printer in ways",
    " that cannot be undone. If the printer fails to work as expected",
    " after this option is finished, you might try it a second time,",
    " but after that, a power down and up is probably necessary.",
};
const std::string prompt = "Press return to continue";

std::vector<std::string> rowsOf(PrinterFixture& f, int from, int to) {
  std::vector<std::string> rows;
  for (int row = from; row <= to; ++row) rows.push_back(f.t.terminal.row(row));
  return rows;
}

// Each request gets its answer within the two seconds before the look; the
// prompt then stands at the foot of the message window (row 24), below
// both, until the Enter that answers it scrolls the window up one row.
TEST(ResetPrinter, ShowsBothAnswersAndAsksBelowThem) {
  PrinterFixture f;
  f.line.receiveAt(500, "%%[ status: busy; source: serial 25 ]%%\r\n");
  f.line.receiveAt(2500, "%%[ status: idle ]%%\r\n");
  f.line.receiveAt(4500, "%%[ too late ]%%\r\n");
  f.t.terminal.typeAt(5000, "\n");
  resetPrinter(*f.t);
  EXPECT_EQ(f.line.sent(), "\x14\x04\x14");
  EXPECT_EQ(rowsOf(f, 1, 4), warning);
  EXPECT_EQ(rowsOf(f, 20, 24), (std::vector<std::string>{"", "%%[ status: busy; source: serial 25 ]%%",
                                                         "%%[ status: idle ]%%", prompt, ""}));
  EXPECT_EQ(f.t.terminal.text().find("too late"), std::string::npos);
  EXPECT_EQ(f.t->channels.find(2), nullptr);
  EXPECT_EQ(f.t.terminal.keysLeft(), 0u);
}

// What arrives between the first request and the first look shows at the
// first look, before the end of the job is sent.
TEST(ResetPrinter, LooksAfterEachRequest) {
  PrinterFixture f;
  f.line.receiveAt(1000, "%%[ first ]%%\r\n");
  std::string sentAtSecondAnswer;
  f.line.at(3000, [&sentAtSecondAnswer](testing::MemoryLine& line) {
    sentAtSecondAnswer = line.sent();
    line.receive("%%[ second ]%%\r\n");
  });
  f.t.terminal.typeAt(5000, "\n");
  resetPrinter(*f.t);
  EXPECT_EQ(sentAtSecondAnswer, "\x14\x04\x14");
  EXPECT_EQ(rowsOf(f, 21, 24), (std::vector<std::string>{"%%[ first ]%%", "%%[ second ]%%", prompt, ""}));
}

TEST(ResetPrinter, WithoutAnswersThePromptFollowsTheWarning) {
  PrinterFixture f;
  f.t.terminal.typeAt(5000, "anything at all\n");
  resetPrinter(*f.t);
  EXPECT_EQ(f.line.sent(), "\x14\x04\x14");
  EXPECT_EQ(rowsOf(f, 1, 6), (std::vector<std::string>{warning[0], warning[1], warning[2], warning[3],
                                                       prompt + "anything at all", ""}));
  // Two pauses of 36 ticks, then the answer at 5000 ms.
  EXPECT_EQ(f.t.clock.elapsedMs(), 5000);
}

TEST(ResetPrinter, DeclinedConnectionLeavesTheDialogueAndSendsNothing) {
  PrinterFixture f;
  f.line.setModemLines(true, false);
  f.t.terminal.type("n\n");
  resetPrinter(*f.t);
  EXPECT_EQ(f.line.sent(), "");
  EXPECT_EQ(rowsOf(f, 1, 4), warning);
  EXPECT_EQ(f.t.terminal.row(5), "Device Timeout");
  EXPECT_EQ(f.t.terminal.row(6), "Is the printer connected to the computer?");
  EXPECT_EQ(f.t.terminal.text().find(prompt), std::string::npos);
  EXPECT_EQ(f.t->channels.find(2), nullptr);
}

}  // namespace
}  // namespace pagewerk
