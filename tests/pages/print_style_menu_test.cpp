/*
 * Plays the print style dialogue with keys typed in advance, then compares the screen's text and
 * the chosen style with what is expected. The helper choose runs one dialogue in a session of its
 * own, so no test sees another's answers. It returns the style, the transcript and the number of
 * unread keys.
 */
#include "pages/print_style_menu.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/screen_transcript.hpp"
#include "support/test_session.hpp"

namespace pagewerk {
namespace {

using testing::ScreenTranscript;
using testing::TestSession;

// Compared character for character, trailing blanks included. It ends without a line break because
// the answer is echoed on the same line.
const std::string menu =
    "\n"
    " STYLE OF PRINTING \n"
    "\n"
    "Type 1 for 12 point portrait ( 60 lines by  80 cols)\n"
    "Type 2 for 11 point portrait ( 70 lines by 120 cols)\n"
    "Type 3 for  7 point portrait (100 lines by 137 cols)\n"
    "Type 4 for 12 point landscape( 45 lines by 103 cols)\n"
    "Type 5 for  7 point landscape( 75 lines by 177 cols)\n"
    "Type 6 for  7 point landscape ( 2 columns of 80)    \n"
    "Type 7 for custom selection                         \n"
    " Select printing option :";

const std::string rangeMessage = " Please type a number between 1 and 7 and then ENTER\n";

struct Dialogue {
  // No preset holds -1, so a field that the dialogue leaves unset stands out in a comparison.
  PrintStyle style{-1, -1, -1, -1, -1, -1};
  std::string transcript;
  std::size_t keysLeft = 0;
};

Dialogue choose(const std::string& keys) {
  TestSession t;
  // Must be attached before the dialogue starts, or the first menu would be missing from the text.
  ScreenTranscript transcript(t->screen);
  t.terminal.type(keys);
  Dialogue dialogue;
  choosePrintStyle(*t, dialogue.style);
  dialogue.transcript = transcript.text;
  dialogue.keysLeft = t.terminal.keysLeft();
  return dialogue;
}

TEST(PrintStyleMenu, ShowsTheMenuAndTakesAPreset) {
  const Dialogue d = choose("1\n");
  EXPECT_EQ(d.transcript, menu + "1\n");
  EXPECT_EQ(d.style, stylePresets[0]);
  EXPECT_EQ(d.keysLeft, 0u);
}

// The rows are spelled out here instead of read from stylePresets, so a changed number in that
// table fails this test. Choice 1 is row 0.
TEST(PrintStyleMenu, EachPresetCopiesItsRow) {
  const std::vector<PrintStyle> expected = {
      {12, 12, 745, 35, 1, 0}, {8, 11, 766, 5, 1, 0}, {7, 7, 730, 34, 1, 0},
      {12, 12, 560, 30, 1, 1}, {7, 7, 555, 34, 1, 1}, {7, 7, 555, 34, 2, 1},
  };
  for (int choice = 1; choice <= 6; ++choice) {
    SCOPED_TRACE(choice);
    EXPECT_EQ(choose(std::to_string(choice) + "\n").style, expected[static_cast<std::size_t>(choice - 1)]);
  }
}

// An empty answer counts as 0 and so is out of range. The 2 that follows ends the loop.
TEST(PrintStyleMenu, OutOfRangeAnswersShowTheMessageAndTheWholeMenuAgain) {
  for (const std::string answer : {"0", "8", "-1", ""}) {
    SCOPED_TRACE("answer '" + answer + "'");
    const Dialogue d = choose(answer + "\n2\n");
    EXPECT_EQ(d.transcript, menu + answer + "\n" + rangeMessage + menu + "2\n");
    EXPECT_EQ(d.style, stylePresets[1]);
  }
  const Dialogue repeated = choose("9\n0\n6\n");
  EXPECT_EQ(repeated.transcript, menu + "9\n" + rangeMessage + menu + "0\n" + rangeMessage + menu + "6\n");
}

// The values are stored as typed, with the empty answer as 0. The page stream copes with the odd
// ones: 3 columns print as one, orientation 2 as portrait.
TEST(PrintStyleMenu, CustomStyleTakesSixUncheckedAnswers) {
  const Dialogue d = choose("7\n10\n-3\n\n700\n3\n2\n");
  EXPECT_EQ(d.transcript, menu +
                              "7\n"
                              "Xsize in points: 10\n"
                              "Ysize in points: -3\n"
                              "Starting row Y co-ordinate: \n"
                              "Last row Y co-ordinate: 700\n"
                              "Number of columns (1 or 2): 3\n"
                              "Portrait = 0, Landscape= 1 ; Your choice: 2\n");
  EXPECT_EQ(d.style, (PrintStyle{10, -3, 0, 700, 3, 2}));
  EXPECT_EQ(d.keysLeft, 0u);
}

// The letter never reaches the range check, so the range message must be absent.
TEST(PrintStyleMenu, NonIntegerAnswersAreAskedAgainByTheAnswerItself) {
  const Dialogue d = choose("x\n3\n");
  EXPECT_EQ(d.style, stylePresets[2]);
  EXPECT_NE(d.transcript.find("Redo from start"), std::string::npos);
  EXPECT_EQ(d.transcript.find(rangeMessage), std::string::npos);
}

}  // namespace
}  // namespace pagewerk
