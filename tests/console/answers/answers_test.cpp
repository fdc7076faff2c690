/*
 * Puts scripted keys into a test session, calls inputInteger, inputString or readLine, and
 * compares the returned answer with what the screen shows. Keys have to be queued before the call,
 * because the call itself reads them up to Enter. A script that runs out ends the call with
 * Failure::Kind::endOfInput, which several tests use to look at an answer that is still being
 * edited. Expected rows and columns count from 1, and a row holds 80 columns.
 */
#include "console/answers/answers.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/error_trap.hpp"
#include "console/failure.hpp"
#include "console/screen/screen_output.hpp"
#include "support/ending_of.hpp"
#include "support/screen_transcript.hpp"
#include "support/test_session.hpp"

namespace pagewerk {
namespace {

using testing::ScreenTranscript;
using testing::TestSession;
using testing::endingOf;

struct Cursor {
  int row;
  int column;
  bool operator==(const Cursor&) const = default;
};
Cursor cursorOf(const Session& session) { return {session.screen.cursorRow(), session.screen.cursorColumn()}; }

// ---- prompting and refusals --------------------------------------------------

TEST(Answers, PromptQuestionMarkAnswerThenTheCursorOnTheNextRow) {
  TestSession t;
  t.terminal.type("42\n");
  EXPECT_EQ(inputInteger(*t, "Choice", true), 42);
  EXPECT_EQ(t.terminal.row(1), "Choice? 42");
  EXPECT_EQ(cursorOf(*t), (Cursor{2, 1}));
}

TEST(Answers, PromptWithoutQuestionMarkAndEmptyPromptWithOne) {
  TestSession t;
  t.terminal.type("ab\ncd\n");
  // With false the prompt is shown exactly as given; with true a question mark and a blank follow
  // it, which turns the empty prompt below into "? ".
  EXPECT_EQ(inputString(*t, "name: ", false), "ab");
  EXPECT_EQ(inputString(*t, "", true), "cd");
  EXPECT_EQ(t.terminal.row(1), "name: ab");
  EXPECT_EQ(t.terminal.row(2), "? cd");
}

TEST(Answers, ThePromptIsWrittenWithoutItemPlacement) {
  TestSession t;
  locate(*t, 1, 75);
  t.terminal.type("x\n");
  inputString(*t, "Name", true);
  // An item would have moved to row 2 first; the prompt continues where it is.
  EXPECT_EQ(t->screen.rowText(1), std::string(74, ' ') + "Name? ");
  // The six characters of "Name? " fill columns 75 to 80, so the first character of the answer has
  // to go to row 2.
  EXPECT_EQ(t.terminal.row(2), "x");
}

struct RefusalCase {
  std::string answer;
  std::vector<std::string> rows;  // rows 1 on, then the prompt again
};

TEST(Answers, RefusedIntegerAnswersLeaveTheirRowsAndAskAgain) {
  // The empty second entry demands a blank row between the answer and the message. Overflow and
  // Type mismatch take a row of their own before "Redo from start", so the repeated prompt is on
  // row 5 there and on row 4 in the other cases.
  const std::vector<RefusalCase> cases = {
      {"abc", {"Choice? abc", "", "Redo from start", "Choice? 3"}},
      {"12abc", {"Choice? 12abc", "", "Redo from start", "Choice? 3"}},
      {"5,6", {"Choice? 5,6", "", "Redo from start", "Choice? 3"}},
      {"32768", {"Choice? 32768", "", "Overflow", "Redo from start", "Choice? 3"}},
      {"2.5%", {"Choice? 2.5%", "", "Type mismatch", "Redo from start", "Choice? 3"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("answer '" + c.answer + "'");
    TestSession t;
    // The 3 is queued behind the refused answer, since the second prompt reads it within the same
    // call.
    t.terminal.type(c.answer + "\n3\n");
    EXPECT_EQ(inputInteger(*t, "Choice", true), 3);
    for (std::size_t i = 0; i < c.rows.size(); ++i) EXPECT_EQ(t.terminal.row(static_cast<int>(i + 1)), c.rows[i]);
    EXPECT_EQ(cursorOf(*t), (Cursor{static_cast<int>(c.rows.size()) + 1, 1}));
  }
}

TEST(Answers, TheRedoPromptStartsWithAnEmptyAnswer) {
  TestSession t;
  t.terminal.type("abc\n");
  t.terminal.press(KeyEvent::special(KeyCode::right));  // would show "c" if the old answer were kept
  t.terminal.type("\n");
  EXPECT_EQ(inputString(*t, "x", false), "abc");  // "abc" itself is a valid string answer
  TestSession u;
  u.terminal.type("a,b\n7\n");
  EXPECT_EQ(inputString(*u, "Name", true), "7");
  EXPECT_EQ(u.terminal.row(1), "Name? a,b");
  EXPECT_EQ(u.terminal.row(3), "Redo from start");
  // Only the 7 follows the prompt, so nothing of the refused a,b was carried into the second
  // question. The refusal used rows 1 to 3.
  EXPECT_EQ(u.terminal.row(4), "Name? 7");
}

TEST(Answers, StringAnswersThroughTheKeyboard) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"  abc  ", "abc"},
      {"\"a,b\"", "a,b"},
      {"Mixed Case Name", "Mixed Case Name"},
      {"", ""},
  };
  for (const auto& [typed, result] : cases) {
    SCOPED_TRACE("answer '" + typed + "'");
    TestSession t;
    t.terminal.type(typed + "\n");
    EXPECT_EQ(inputString(*t, "?", false), result);
  }
}

TEST(Answers, ReadLineReturnsTheAnswerExactlyAsTyped) {
  TestSession t;
  t.terminal.type("  a, \"b\" ,c  \n");
  EXPECT_EQ(readLine(*t, "Line: "), "  a, \"b\" ,c  ");
  // Of the three blanks after the colon one belongs to the prompt and two to the answer. The
  // answer's trailing blanks are checked in the returned string only.
  EXPECT_EQ(t.terminal.row(1), "Line:   a, \"b\" ,c");
  EXPECT_EQ(cursorOf(*t), (Cursor{2, 1}));
}

TEST(Answers, KeysTypedAheadAnswerTheNextQuestions) {
  TestSession t;
  t.terminal.type("1\n2\n");
  EXPECT_EQ(inputInteger(*t, "a", true), 1);
  EXPECT_EQ(inputInteger(*t, "b", true), 2);
  EXPECT_EQ(t.terminal.keysLeft(), 0u);
}

// ---- the echo ----------------------------------------------------------------

TEST(AnswerEcho, EditsInTheMiddleRedrawTheRestAndBlankWhatIsGone) {
  TestSession t;
  t.terminal.type("abcdef");
  // Home and two Del turn abcdef into cdef, Right moves behind the c, and with insert on XY goes
  // in before the d.
  t.terminal.press(KeyEvent::special(KeyCode::home));
  t.terminal.press(KeyEvent::special(KeyCode::del));
  t.terminal.press(KeyEvent::special(KeyCode::del));
  t.terminal.press(KeyEvent::special(KeyCode::right));
  t.terminal.press(KeyEvent::special(KeyCode::insert));
  t.terminal.type("XY");
  t.terminal.type("\n");
  EXPECT_EQ(readLine(*t, "> "), "cXYdef");
  EXPECT_EQ(t.terminal.row(1), "> cXYdef");
}

TEST(AnswerEcho, TheCursorStandsAtTheEditPosition) {
  TestSession t;
  t.terminal.type("abcdef");
  t.terminal.press(KeyEvent::special(KeyCode::left));
  t.terminal.press(KeyEvent::special(KeyCode::left));
  // Ending the input here leaves the answer being edited on the screen.
  EXPECT_EQ(endingOf([&] { readLine(*t, "> "); }), Failure::Kind::endOfInput);
  // The prompt takes columns 1 and 2, and two Left keys put the edit position at 4 of 6, so the
  // cursor is in column 2 + 4 + 1 = 7.
  EXPECT_EQ(cursorOf(*t), (Cursor{1, 7}));
}

TEST(AnswerEcho, ControlCodesInTheAnswerShowAsGlyphs) {
  TestSession t;
  t.terminal.press(KeyEvent::character(1));
  // Code 1 is entered as itself and the null key enters 254; both must reach the screen cells as
  // codes instead of acting as controls.
  t.terminal.press(KeyEvent::special(KeyCode::nullKey));
  t.terminal.type("\n");
  EXPECT_EQ(readLine(*t, ""), "\x01\xFE");
  EXPECT_EQ(t->screen.cell(1, 1), 1);
  EXPECT_EQ(t->screen.cell(1, 2), 254);
}

TEST(AnswerEcho, ALongAnswerWrapsAtColumn80AndShrinksBack) {
  TestSession t;
  const std::string prompt(70, 'p');
  t.terminal.type(std::string(20, 'a'));
  EXPECT_EQ(endingOf([&] { readLine(*t, prompt); }), Failure::Kind::endOfInput);
  EXPECT_EQ(t.terminal.row(1), prompt + std::string(10, 'a'));
  EXPECT_EQ(t.terminal.row(2), std::string(10, 'a'));
  EXPECT_EQ(cursorOf(*t), (Cursor{2, 11}));

  TestSession u;
  u.terminal.type(std::string(20, 'a'));
  // Code 8 is Backspace. Fifteen of them leave five characters, which end in column 75, so the
  // part on row 2 has to be blanked and Enter goes there from row 1.
  for (int i = 0; i < 15; ++i) u.terminal.press(KeyEvent::character(8));
  u.terminal.type("\n");
  EXPECT_EQ(readLine(*u, prompt), std::string(5, 'a'));
  EXPECT_EQ(u.terminal.row(1), prompt + std::string(5, 'a'));
  EXPECT_EQ(u.terminal.row(2), "");
  EXPECT_EQ(cursorOf(*u), (Cursor{2, 1}));
}

TEST(AnswerEcho, AnAnswerThatEndsInColumn80TakesOneLineEndOnly) {
  TestSession t;
  t.terminal.type("abcde\n");
  // Filling column 80 leaves the cursor waiting on that row. Had it wrapped at once, the line end
  // of Enter would lead to row 3.
  EXPECT_EQ(readLine(*t, std::string(75, 'p')), "abcde");
  EXPECT_EQ(t.terminal.row(1), std::string(75, 'p') + "abcde");
  EXPECT_EQ(cursorOf(*t), (Cursor{2, 1}));
}

// Typed straight to column 80, or longer and shrunk back to it: the cursor
// in the line-full position, and the same screen after Enter, also on the
// window's bottom row (where the longer answer's wrap has scrolled the window
// before Enter, the shorter one's line end with it).
TEST(AnswerEcho, AnAnswerBackAtColumn80StandsInTheLineFullPosition) {
  struct Case {
    const char* what;
    int typed;
    int erased;
  };
  // Each case ends with 70 characters (71 - 1, 80 - 10), which with the ten of the prompt come to
  // exactly 80.
  const Case cases[] = {{"typed to column 80", 70, 0}, {"one past, one Backspace", 71, 1}, {"ten past, ten Backspaces", 80, 10}};
  const std::string prompt = "filename: ";
  const auto typeAnswer = [&](TestSession& t, const Case& c, bool onBottomRow, bool enter) {
    if (onBottomRow) locate(*t, 24, 1);
    t.terminal.type(std::string(static_cast<std::size_t>(c.typed), 'a'));
    for (int i = 0; i < c.erased; ++i) t.terminal.press(KeyEvent::character(8));
    if (enter) t.terminal.type("\n");
  };
  for (const bool onBottomRow : {false, true}) {
    // The answer's row after Enter. Row 24 is the window's bottom here, so by then the window has
    // scrolled once and the answer is on row 23.
    const int answerRow = onBottomRow ? 23 : 1;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (onBottomRow ? ", on the bottom row" : ""));
      TestSession typing;
      typeAnswer(typing, c, onBottomRow, false);
      EXPECT_EQ(endingOf([&] { readLine(*typing, prompt); }), Failure::Kind::endOfInput);
      // Only the longer answer's wrap has scrolled the window yet.
      const int rowBeforeEnter = onBottomRow && c.erased == 0 ? 24 : answerRow;
      EXPECT_EQ(typing.terminal.row(rowBeforeEnter), prompt + std::string(70, 'a'));
      EXPECT_TRUE(typing->screen.lineFull());
      EXPECT_EQ(cursorOf(*typing), (Cursor{rowBeforeEnter, 80}));

      TestSession entered;
      typeAnswer(entered, c, onBottomRow, true);
      EXPECT_EQ(readLine(*entered, prompt), std::string(70, 'a'));
      EXPECT_EQ(entered.terminal.row(answerRow), prompt + std::string(70, 'a'));
      EXPECT_EQ(entered.terminal.row(answerRow + 1), "");
      EXPECT_EQ(cursorOf(*entered), (Cursor{answerRow + 1, 1}));
    }
  }
}

TEST(AnswerEcho, AnAnswerAfterAPromptThatFilledTheRowStartsOnTheNextRow) {
  TestSession t;
  t.terminal.type("ab\n");
  EXPECT_EQ(readLine(*t, std::string(80, 'p')), "ab");
  EXPECT_EQ(t.terminal.row(1), std::string(80, 'p'));
  EXPECT_EQ(t.terminal.row(2), "ab");
  EXPECT_EQ(cursorOf(*t), (Cursor{3, 1}));
}

TEST(AnswerEcho, WrappingOnTheWindowsBottomRowScrollsOnlyTheWindow) {
  TestSession t;
  setTextWindow(*t, 1, 25);
  for (int row = 1; row <= 25; ++row) {
    locate(*t, row, 1);
    putText(*t, "r" + std::to_string(row));
  }
  // The labels were written with the whole screen as the window. From here rows 1, 2 and 12 to 25
  // are outside it and must keep theirs.
  setTextWindow(*t, 3, 11);
  locate(*t, 11, 1);
  const std::string prompt(70, 'p');
  t.terminal.type(std::string(20, 'a'));
  for (int i = 0; i < 15; ++i) t.terminal.press(KeyEvent::character(8));
  t.terminal.type("\n");
  EXPECT_EQ(readLine(*t, prompt), std::string(5, 'a'));
  // The wrap scrolled the window once; shrinking the answer does not scroll it back.
  EXPECT_EQ(t.terminal.row(1), "r1");
  EXPECT_EQ(t.terminal.row(2), "r2");
  // The scroll drops r3 and moves r4 up. The label of row 11 was overwritten by the prompt before
  // that row moved to row 10.
  EXPECT_EQ(t.terminal.row(3), "r4");
  EXPECT_EQ(t.terminal.row(9), "r10");
  EXPECT_EQ(t.terminal.row(10), prompt + std::string(5, 'a'));
  EXPECT_EQ(t.terminal.row(11), "");
  EXPECT_EQ(t.terminal.row(12), "r12");
  EXPECT_EQ(t.terminal.row(25), "r25");
  EXPECT_EQ(cursorOf(*t), (Cursor{11, 1}));
}

TEST(AnswerEcho, AnAnswerLongerThanTheWindowKeepsScrolling) {
  TestSession t;
  setTextWindow(*t, 13, 14);
  t.terminal.type(std::string(200, 'a') + "\n");
  EXPECT_EQ(readLine(*t, ""), std::string(200, 'a'));
  // Rows of 80, 80 and 40, then the line end after Enter: only the last
  // row of the answer is still in the two-row window.
  EXPECT_EQ(t.terminal.row(13), std::string(40, 'a'));
  EXPECT_EQ(t.terminal.row(14), "");
  EXPECT_EQ(t.terminal.row(12), "");
  EXPECT_EQ(cursorOf(*t), (Cursor{14, 1}));
}

TEST(AnswerEcho, EnterLeavesFromTheRowOfTheEditPosition) {
  TestSession t;
  t.terminal.type(std::string(100, 'a'));
  // Home moves the edit position to row 1 while the answer reaches into row 2. Enter returns the
  // whole answer, yet the cursor goes only to row 2, where the last 20 characters stand.
  t.terminal.press(KeyEvent::special(KeyCode::home));
  t.terminal.type("\n");
  EXPECT_EQ(readLine(*t, ""), std::string(100, 'a'));
  EXPECT_EQ(cursorOf(*t), (Cursor{2, 1}));
}

TEST(AnswerEcho, TheRefusedKeyRingsTheBellOnTheTerminal) {
  TestSession t;
  t.terminal.type(std::string(256, 'x') + "\n");
  EXPECT_EQ(readLine(*t, ""), std::string(255, 'x'));
  // The 256th x is refused with one bell and Enter still ends the answer. The 255 kept fill three
  // rows of 80 and 15 columns of the fourth.
  EXPECT_EQ(t.terminal.bells(), 1u);
  EXPECT_EQ(t.terminal.row(4), std::string(15, 'x'));
}

// What a redirected standard output hears: the prompt, the answer once as it
// stands at Enter, and the line end; never the redraws of the editing.
TEST(AnswerEcho, TheTranscriptHoldsTheFinalAnswerOnly) {
  TestSession t;
  ScreenTranscript transcript(t->screen);
  t.terminal.type("abX");
  t.terminal.press(KeyEvent::character(8));
  t.terminal.press(KeyEvent::special(KeyCode::home));
  t.terminal.type("c\n");
  // Backspace takes the X away, and after Home the c overwrites the a, since insert is off: abX,
  // ab, cb.
  EXPECT_EQ(readLine(*t, "? "), "cb");
  EXPECT_EQ(transcript.text, "? cb\n");
  t.terminal.type("zz");
  t.terminal.press(KeyEvent::character(3));
  EXPECT_EQ(endingOf([&] { readLine(*t, "> "); }), Failure::Kind::breakKey);
  // A break passes on what was typed so far, without a line end.
  EXPECT_EQ(transcript.text, "? cb\n> zz");
  // The listener must still be attached after a call that ended with an exception, or later output
  // would miss the transcript.
  EXPECT_EQ(t->screen.listener(), &transcript);
}

// ---- the break keys ----------------------------------------------------------

TEST(Answers, CtrlCOrCtrlBreakWhileAnAnswerIsTypedStopsTheProgram) {
  for (const KeyEvent breakKey : {KeyEvent::character(3), KeyEvent::special(KeyCode::ctrlBreak)}) {
    TestSession t;
    t.terminal.type("12");
    t.terminal.press(breakKey);
    t.terminal.type("\n");
    EXPECT_EQ(endingOf([&] { inputInteger(*t, "Choice", true); }), Failure::Kind::breakKey);
  }
}

TEST(Answers, ABreakKeyTypedAheadStopsTheNextAnswerEvenWithTheTrapArmed) {
  TestSession t;
  t.terminal.press(KeyEvent::character(3));
  t.terminal.type("x\n");
  armErrorTrap(*t);
  // An armed trap does not hold back a break: the failure passes through trapStep, and lastError
  // stays 0 because nothing was recorded as an error.
  EXPECT_EQ(endingOf([&] { trapStep(*t, [&] { inputString(*t, "name: ", false); }); }), Failure::Kind::breakKey);
  EXPECT_EQ(t->trap.lastError, 0);
}

}  // namespace
}  // namespace pagewerk
