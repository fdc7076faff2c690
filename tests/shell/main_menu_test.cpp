#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/screen/screen_model.hpp"
#include "shell/program.hpp"
#include "support/expected_menu.hpp"
#include "support/test_session.hpp"

namespace pagewerk {
namespace {

using testing::TestSession;
using testing::menuLines;

void expectMenuOnScreen(const testing::TestTerminal& terminal) {
  for (std::size_t i = 0; i < menuLines.size(); ++i) {
    SCOPED_TRACE("row " + std::to_string(i + 1));
    EXPECT_EQ(terminal.row(static_cast<int>(i + 1)), menuLines[i]);
  }
}

std::string rule(int count) { return std::string(static_cast<std::size_t>(count), '\xCD'); }

TEST(MainMenu, ShowsTheMenuAndAsksForAChoice) {
  TestSession t;
  // No answer: the scripted input ends at the prompt, which leaves the menu up.
  EXPECT_EQ(runProgram(*t), 0);
  expectMenuOnScreen(t.terminal);
  EXPECT_EQ(t.terminal.row(12), "Choice?");
  EXPECT_EQ(t->screen.cursorRow(), 12);
  EXPECT_EQ(t->screen.cursorColumn(), 9);
}

TEST(MainMenu, ChoiceFiveClearsTheScreenAndEnds) {
  TestSession t;
  t.terminal.type("5\n");
  EXPECT_EQ(runProgram(*t), 0);
  EXPECT_EQ(t.terminal.text(), "");
  EXPECT_EQ(t.terminal.keysLeft(), 0u);
}

TEST(MainMenu, OutOfRangeAnswersRedrawTheMenuWithTheNotice) {
  for (const std::string answer : {"0", "6", "-1", "32767", ""}) {
    SCOPED_TRACE("answer '" + answer + "'");
    TestSession t;
    t.terminal.type(answer + "\n");
    EXPECT_EQ(runProgram(*t), 0);
    expectMenuOnScreen(t.terminal);
    EXPECT_EQ(t.terminal.row(12), "Choice?");
    EXPECT_EQ(t.terminal.row(13), "");
    EXPECT_EQ(t.terminal.row(25), "Enter a single digit number between 1 and 5");
    EXPECT_EQ(t->screen.cursorRow(), 12);
  }
}

TEST(MainMenu, TheNoticeGoesWithTheNextValidAnswer) {
  TestSession t;
  t.terminal.type("7\nabc\n");
  EXPECT_EQ(runProgram(*t), 0);
  // A non-numeric answer is refused by the answer itself; the menu stays.
  EXPECT_EQ(t.terminal.row(12), "Choice? abc");
  EXPECT_EQ(t.terminal.row(13), "");
  EXPECT_EQ(t.terminal.row(14), "Redo from start");
  EXPECT_EQ(t.terminal.row(15), "Choice?");
  EXPECT_EQ(t.terminal.row(25), "Enter a single digit number between 1 and 5");
}

// Once an operation has run, row 25 is inside the menu's text window; the
// notice still stands there alone while refused answers scroll above it.
const std::string rangeNotice = "Enter a single digit number between 1 and 5";
const std::string cancelledSelection = "1\n\n\n\n";
const std::string refusedAnswers = "9\nq0\nq1\nq2\nq3\n" + std::string(100, '7') + "\n";

void expectRefusalsAboveTheNotice(const testing::TestTerminal& terminal) {
  const std::vector<std::string> lastRows = {
      "Choice? q3", "", "Redo from start", "Choice? " + std::string(72, '7'), std::string(28, '7'), "",
      "Overflow",   "Redo from start", "Choice?"};
  for (std::size_t i = 0; i < lastRows.size(); ++i) {
    const int row = 24 - static_cast<int>(lastRows.size()) + 1 + static_cast<int>(i);
    EXPECT_EQ(terminal.row(row), lastRows[i]) << "row " << row << "\n" << terminal.text();
  }
  for (int row = 1; row <= 24; ++row) EXPECT_EQ(terminal.row(row).find("digit number"), std::string::npos) << row;
  EXPECT_EQ(terminal.row(25), rangeNotice);
}

TEST(MainMenu, TheNoticeNeverScrollsWithTheAnswers) {
  for (const bool afterAnOperation : {false, true}) {
    SCOPED_TRACE(afterAnOperation ? "after a cancelled operation" : "at start");
    TestSession t;
    t.terminal.type((afterAnOperation ? cancelledSelection : "") + refusedAnswers);
    EXPECT_EQ(runProgram(*t), 0);
    expectRefusalsAboveTheNotice(t.terminal);
    EXPECT_EQ(t->screen.cursorRow(), 24);
  }
}

// A valid choice gives the operation the window the menu had.
TEST(MainMenu, AfterTheNoticeTheOperationGetsTheWholeScreen) {
  TestSession t;
  t.terminal.type(cancelledSelection + "9\n1\n");
  EXPECT_EQ(runProgram(*t), 0);
  EXPECT_EQ(t.terminal.row(4), "filename:");
  EXPECT_EQ(t.terminal.row(25), "");
  EXPECT_EQ(t->screen.windowBottom(), 25);
}

TEST(MainMenu, NonNumericAnswerKeepsTheMenuAndAsksAgain) {
  TestSession t;
  t.terminal.type("abc\n5\n");
  EXPECT_EQ(runProgram(*t), 0);
  EXPECT_EQ(t.terminal.text(), "");
}

// Hears every character and line end written on the screen, so a screen
// that is cleared again later can still be checked.
class ScreenRecorder final : public ScreenListener {
 public:
  void characterWritten(std::uint8_t code) override { lines.back() += static_cast<char>(code); }
  void lineEnded() override { lines.emplace_back(); }
  std::vector<std::string> lines{1};
};

struct HeadingCase {
  int choice;
  std::string heading;
  std::size_t width;
};

TEST(MainMenu, EachChoiceDrawsItsRuleAndHeading) {
  const std::vector<HeadingCase> cases = {
      {1, rule(21) + " CONVERT ASCII FILE TO POSTSCRIPT " + rule(22), 77},
      {2, rule(21) + " PRINT TEXT USING LASERPRINTER " + rule(22), 74},
      {3, rule(17) + " SEND A POSTSCRIPT FILE TO LASERPRINTER" + rule(17), 73},
      {4, rule(25) + " RESETTING LASERPRINTER " + rule(25), 74},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("choice " + std::to_string(c.choice));
    TestSession t;
    ScreenRecorder recorder;
    t->screen.setListener(&recorder);
    // The input ends at the operation's first prompt, or at the next menu.
    t.terminal.type(std::to_string(c.choice) + "\n");
    EXPECT_EQ(runProgram(*t), 0);
    EXPECT_EQ(c.heading.size(), c.width);
    const std::vector<std::string> expected = {"Choice? " + std::to_string(c.choice), rule(74), "", c.heading};
    ASSERT_GE(recorder.lines.size(), 16u);
    // The 11 menu lines, then the answer, then the heading's three rows.
    EXPECT_EQ(std::vector<std::string>(recorder.lines.begin() + 11, recorder.lines.begin() + 15), expected);
  }
}

TEST(MainMenu, CancelledSelectionReturnsToTheMenuWithTheWholeScreen) {
  TestSession t;
  // An empty name fails, an empty mask lists nothing, an empty second name cancels.
  t.terminal.type("1\n\n\n\n");
  EXPECT_EQ(runProgram(*t), 0);
  expectMenuOnScreen(t.terminal);
  EXPECT_EQ(t->screen.windowTop(), 1);
  EXPECT_EQ(t->screen.windowBottom(), 25);
}

}  // namespace
}  // namespace pagewerk
