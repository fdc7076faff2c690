/*
 * Drives a ScreenModel through text, control codes, window changes and cursor moves, then reads
 * cells and cursor back. putText places a whole item and may start a new row for it first, while
 * writeChar and writeChars act on control codes as they come. The state that matters between calls
 * is the line-full position: once column 80 is filled, the cursor stays there and the row break
 * waits for the next character or endLine. Rows and columns count from 1, and the text window
 * decides which rows scroll.
 */
#include "console/screen/screen_model.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "console/failure.hpp"
#include "console/print_item_text.hpp"
#include "support/failure_of.hpp"
#include "support/screen_transcript.hpp"

namespace pagewerk {
namespace {

using testing::ScreenTranscript;
using testing::failureOf;

// Strips trailing spaces, so a blank row compares equal to the empty string. Text that itself ends
// in spaces cannot be told from shorter text this way.
std::string trimmedRow(const ScreenModel& screen, int row) {
  std::string text = screen.rowText(row);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

TEST(ScreenModel, EightyCharactersThenEndLineMovesOneRow) {
  ScreenModel screen;
  screen.putText(std::string(80, 'x'));
  // The row break is still pending here. endLine uses it up, so the cursor goes down one row and
  // no blank row appears between.
  EXPECT_TRUE(screen.lineFull());
  EXPECT_EQ(screen.cursorColumn(), 80);
  EXPECT_EQ(screen.cursorRow(), 1);
  screen.endLine();
  EXPECT_EQ(screen.cursorRow(), 2);
  EXPECT_EQ(screen.cursorColumn(), 1);
  EXPECT_EQ(trimmedRow(screen, 1), std::string(80, 'x'));
  EXPECT_EQ(trimmedRow(screen, 2), "");
}

// Item placement: where an item of a given length starts, from a given column.
struct PlacementCase {
  int startColumn;
  int length;
  int expectedRow;     // row of the item's first character
  int expectedColumn;  // column of the item's first character
};

// An item of n characters from column c fits when c + n - 1 is at most 80: 51 + 29 = 80 fits, 52 +
// 29 = 81 does not.
TEST(ScreenModel, ItemPlacementStartsANewRowOnlyWhenTheItemDoesNotFit) {
  const std::vector<PlacementCase> cases = {
      {60, 30, 2, 1},  // 21 cells left: a new row first
      {1, 30, 1, 1},   // fits
      {1, 100, 1, 1},  // longer than a row from column 1: no new row, it wraps
      {51, 30, 1, 51}, // exactly 30 cells left
      {52, 30, 2, 1},  // one short
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("from column " + std::to_string(c.startColumn) + ", length " + std::to_string(c.length));
    ScreenModel screen;
    screen.locate(1, c.startColumn);
    screen.putText(std::string(static_cast<std::size_t>(c.length), 'a'));
    EXPECT_EQ(screen.cell(c.expectedRow, c.expectedColumn), 'a');
    // A blank cell just before the item shows that it did not start further left. Column 1 has no
    // such neighbour.
    if (c.expectedColumn > 1) {
      EXPECT_EQ(screen.cell(c.expectedRow, c.expectedColumn - 1), ' ');
    }
    // When the item moves down whole, no part of it may be left in the free cells of row 1.
    if (c.expectedRow == 2) {
      EXPECT_EQ(trimmedRow(screen, 1), "");
    }
  }
}

TEST(ScreenModel, ItemOfHundredCharactersFillsOneRowAndContinues) {
  ScreenModel screen;
  screen.putText(std::string(100, 'b'));
  EXPECT_EQ(trimmedRow(screen, 1), std::string(80, 'b'));
  EXPECT_EQ(trimmedRow(screen, 2), std::string(20, 'b'));
  EXPECT_EQ(screen.cursorRow(), 2);
  // 100 - 80 = 20 characters spill over, so the next free column is 21.
  EXPECT_EQ(screen.cursorColumn(), 21);
}

TEST(ScreenModel, EmptyItemInLineFullPositionStartsNoRow) {
  ScreenModel screen;
  screen.putText(std::string(80, 'c'));
  // Having no character to place, an empty item must leave the pending row break pending.
  screen.putText("");
  EXPECT_TRUE(screen.lineFull());
  EXPECT_EQ(screen.cursorRow(), 1);
}

// A number takes a space where the minus sign would stand, and a space after it, so 57 fills 4
// cells and leaves the cursor in column 5. -32768 is listed because its magnitude does not fit in
// 16 signed bits.
TEST(ScreenModel, NumberItems) {
  const std::vector<std::pair<std::int16_t, std::string>> cases = {
      {57, " 57 "}, {-3, "-3 "}, {0, " 0 "}, {-32768, "-32768 "}, {32767, " 32767 "}};
  for (const auto& [value, text] : cases) {
    SCOPED_TRACE(value);
    EXPECT_EQ(numberItemText(value), text);
    ScreenModel screen;
    screen.putInteger(value);
    EXPECT_EQ(screen.rowText(1).substr(0, text.size()), text);
    EXPECT_EQ(screen.cursorColumn(), static_cast<int>(text.size()) + 1);
  }
}

// Control codes: the cursor after writing a code from a starting position, in
// the window 3 to 11.
struct ControlCase {
  std::uint8_t code;
  int row, column;                   // start
  int expectedRow, expectedColumn;   // after
};

TEST(ScreenModel, ControlCodesMoveTheCursorInsideTheWindow) {
  // Tab stops lie 8 apart from column 1, so 5 goes to 9; from 73 the next would be 81, and the
  // cursor is held at 80. Codes 28 to 31 move right, left, up and down: right from column 80 goes
  // on in the next row, left from column 1 in the row above, and at the edge of the window the
  // cursor stays put.
  const std::vector<ControlCase> cases = {
      {9, 5, 1, 5, 9},     {9, 5, 9, 5, 17},  {9, 5, 5, 5, 9},   {9, 5, 73, 5, 80},
      {10, 5, 40, 6, 1},   {13, 5, 40, 6, 1}, {11, 7, 40, 3, 1}, {28, 5, 80, 6, 1},
      {28, 11, 80, 11, 80}, {28, 5, 3, 5, 4}, {29, 5, 1, 4, 80}, {29, 3, 1, 3, 1},
      {29, 5, 10, 5, 9},   {30, 5, 10, 4, 10}, {30, 3, 10, 3, 10}, {31, 5, 10, 6, 10},
      {31, 11, 10, 11, 10}, {12, 8, 10, 3, 1}, {7, 5, 10, 5, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("code " + std::to_string(c.code) + " from " + std::to_string(c.row) + "," +
                 std::to_string(c.column));
    ScreenModel screen;
    screen.setTextWindow(3, 11);
    screen.locate(c.row, c.column);
    screen.writeChar(c.code);
    EXPECT_EQ(screen.cursorRow(), c.expectedRow);
    EXPECT_EQ(screen.cursorColumn(), c.expectedColumn);
  }
}

TEST(ScreenModel, TabFromColumn73ReachesTheLineFullPosition) {
  ScreenModel screen;
  screen.locate(1, 73);
  // The tab covers columns 73 to 80 and leaves the same pending break as an 80th character, so the
  // z opens row 2.
  screen.writeChar(9);
  EXPECT_TRUE(screen.lineFull());
  screen.writeChar('z');
  EXPECT_EQ(screen.cell(2, 1), 'z');
}

TEST(ScreenModel, BellRingsWithoutMovingTheCursor) {
  ScreenModel screen;
  screen.writeChars("ab\a");
  EXPECT_EQ(screen.bellCount(), 1u);
  EXPECT_EQ(screen.cursorColumn(), 3);
  EXPECT_EQ(screen.cell(1, 3), ' ');
}

TEST(ScreenModel, OtherLowCodesShowAsGlyphs) {
  ScreenModel screen;
  // The length is given because the last code is 0, which would otherwise end the string early.
  screen.writeChars(std::string("\x01\x1b\x00", 3));
  EXPECT_EQ(screen.cell(1, 1), 1);
  EXPECT_EQ(screen.cell(1, 2), 27);
  EXPECT_EQ(screen.cell(1, 3), 0);
}

TEST(ScreenModel, LineEndOnTheWindowBottomScrollsOnlyTheWindow) {
  ScreenModel screen;
  // Labelling the rows first makes the scroll traceable: row3 is lost, row4 to row11 move up by
  // one, and the rows outside 3 to 11 keep their labels.
  for (int row = 1; row <= 25; ++row) {
    screen.locate(row, 1);
    screen.writeChars("row" + std::to_string(row));
  }
  screen.setTextWindow(3, 11);
  screen.locate(11, 1);
  screen.endLine();
  EXPECT_EQ(trimmedRow(screen, 1), "row1");
  EXPECT_EQ(trimmedRow(screen, 2), "row2");
  EXPECT_EQ(trimmedRow(screen, 3), "row4");
  EXPECT_EQ(trimmedRow(screen, 10), "row11");
  EXPECT_EQ(trimmedRow(screen, 11), "");
  EXPECT_EQ(trimmedRow(screen, 12), "row12");
  EXPECT_EQ(trimmedRow(screen, 25), "row25");
  EXPECT_EQ(screen.cursorRow(), 11);
  EXPECT_EQ(screen.cursorColumn(), 1);
}

TEST(ScreenModel, OneRowWindowIsBlankedByALineEnd) {
  ScreenModel screen;
  screen.setTextWindow(5, 5);
  screen.writeChars("gone");
  // With top and bottom on the same row there is nothing to shift up, so scrolling comes down to
  // blanking that row.
  screen.endLine();
  EXPECT_EQ(trimmedRow(screen, 5), "");
  EXPECT_EQ(screen.cursorRow(), 5);
}

TEST(ScreenModel, LineEndFromRowBelowTheWindowScrollsTheWindow) {
  ScreenModel screen;  // window 1 to 24 at start
  screen.writeChars("top");
  screen.locate(24, 1);
  screen.writeChars("bottom");
  screen.locate(25, 1);
  screen.writeChars("status");
  // Row 25 is outside the window, so the line end scrolls rows 1 to 24 and puts the cursor on row
  // 24. "bottom" rises to row 23 and the status text does not move.
  screen.endLine();
  EXPECT_EQ(screen.cursorRow(), 24);
  EXPECT_EQ(trimmedRow(screen, 23), "bottom");
  EXPECT_EQ(trimmedRow(screen, 24), "");
  EXPECT_EQ(trimmedRow(screen, 25), "status");
  EXPECT_EQ(trimmedRow(screen, 1), "");
}

TEST(ScreenModel, CarriageReturnLineFeedLeavesAnEmptyRow) {
  ScreenModel screen;
  // Carriage return and line feed each end a line, so two pairs take the cursor four rows down,
  // from 1 to 5.
  screen.writeChars("one\r\ntwo\r\n");
  EXPECT_EQ(trimmedRow(screen, 1), "one");
  EXPECT_EQ(trimmedRow(screen, 2), "");
  EXPECT_EQ(trimmedRow(screen, 3), "two");
  EXPECT_EQ(screen.cursorRow(), 5);
}

TEST(ScreenModel, ClearScreenAlsoBlanksRow25) {
  ScreenModel screen;
  screen.locate(25, 1);
  screen.writeChars("status");
  screen.locate(10, 5);
  screen.writeChars("text");
  screen.clearScreen();
  EXPECT_EQ(trimmedRow(screen, 25), "");
  EXPECT_EQ(trimmedRow(screen, 10), "");
  EXPECT_EQ(screen.cursorRow(), 1);
  EXPECT_EQ(screen.cursorColumn(), 1);
}

TEST(ScreenModel, FormFeedBlanksTheWindowButNotRow25) {
  ScreenModel screen;
  screen.locate(25, 1);
  screen.writeChars("status");
  screen.locate(3, 1);
  // The form feed blanks the window alone, whereas clearScreen reaches row 25 as well.
  screen.writeChars("text\f");
  EXPECT_EQ(trimmedRow(screen, 3), "");
  EXPECT_EQ(trimmedRow(screen, 25), "status");
}

TEST(ScreenModel, IllegalCallsRaiseFiveAndChangeNothing) {
  struct Case {
    const char* name;
    std::function<void(ScreenModel&)> call;
  };
  const std::vector<Case> cases = {
      {"setTextWindow(0, 5)", [](ScreenModel& s) { s.setTextWindow(0, 5); }},
      {"setTextWindow(12, 11)", [](ScreenModel& s) { s.setTextWindow(12, 11); }},
      {"setTextWindow(1, 26)", [](ScreenModel& s) { s.setTextWindow(1, 26); }},
      {"locate(12, 1) in 13 to 24", [](ScreenModel& s) { s.setTextWindow(13, 24); s.locate(24, 7); s.locate(12, 1); }},
      {"locate(25, 1) in 1 to 25 then (26, 1)", [](ScreenModel& s) { s.locate(26, 1); }},
      {"locate(5, 0)", [](ScreenModel& s) { s.locate(5, 0); }},
      {"locate(5, 81)", [](ScreenModel& s) { s.locate(5, 81); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new model for each case keeps a window set by one call from deciding the outcome of the
    // next.
    ScreenModel screen;
    const int number = failureOf([&] { c.call(screen); });
    EXPECT_EQ(number, failure::illegalFunctionCall);
  }
  // The table above checks the failure number; this part checks that a refused call leaves cursor
  // and window as they were, which fails if either is changed before the arguments are checked.
  ScreenModel screen;
  screen.setTextWindow(13, 24);
  screen.locate(20, 7);
  EXPECT_EQ(failureOf([&] { screen.locate(12, 1); }), 5);
  EXPECT_EQ(screen.cursorRow(), 20);
  EXPECT_EQ(screen.cursorColumn(), 7);
  EXPECT_EQ(failureOf([&] { screen.setTextWindow(12, 11); }), 5);
  EXPECT_EQ(screen.windowTop(), 13);
  EXPECT_EQ(screen.windowBottom(), 24);
}

TEST(ScreenModel, LocateRow25BelowTheWindowIsAllowed) {
  ScreenModel screen;
  // failureOf gives 0 when nothing is raised. Row 25 is accepted although the window ends at 24.
  EXPECT_EQ(failureOf([&] { screen.locate(25, 1); }), 0);
  EXPECT_EQ(screen.cursorRow(), 25);
}

// What a redirected standard output hears: every glyph, and every line end
// (a wrap at column 80 included), but nothing for cursor moves or clears.
TEST(ScreenModel, ListenerHearsCharactersAndLineEnds) {
  ScreenModel screen;
  ScreenTranscript transcript(screen);
  screen.putText("ab");
  screen.endLine();
  screen.writeChars("\tx");
  screen.clearScreen();
  screen.locate(3, 3);
  screen.writeChar(30);
  screen.putText(std::string(81, 'y'));
  // The tab is heard as 8 spaces. The line end after x comes from the last putText: code 30 leaves
  // the cursor at row 2, column 3, where 81 characters exceed the 78 cells left, so the item
  // starts a new row. The line end after 80 y is the wrap.
  EXPECT_EQ(transcript.text, "ab\n        x\n" + std::string(80, 'y') + "\ny");
}

}  // namespace
}  // namespace pagewerk
