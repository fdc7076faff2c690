/*
 * Turns printed characters into cells and cursor moves. Text goes through item placement, then
 * byte by byte through the control codes; what is left lands in a cell, and wraps and scrolls
 * follow from there. The line-full flag ties these steps together: it holds back the wrap after
 * column 80 until another character needs room.
 */
#include "console/screen/screen_model.hpp"

#include "console/failure.hpp"
#include "console/print_item_text.hpp"

namespace pagewerk {

ScreenModel::ScreenModel() { cells_.fill(' '); }

std::string ScreenModel::rowText(int row) const {
  const auto* start = cells_.data() + index(row, 1);
  return std::string(reinterpret_cast<const char*>(start), columns);
}

void ScreenModel::blankRow(int row) {
  for (int column = 1; column <= columns; ++column) cells_[index(row, column)] = ' ';
}

void ScreenModel::blankWindow() {
  for (int row = windowTop_; row <= windowBottom_; ++row) blankRow(row);
}

void ScreenModel::homeCursor() {
  lineFull_ = false;
  cursorRow_ = windowTop_;
  cursorColumn_ = 1;
}

// Copies from the top down, so each row is read before it is overwritten. A one-row window is just
// blanked.
void ScreenModel::scrollWindow() {
  for (int row = windowTop_; row < windowBottom_; ++row) {
    for (int column = 1; column <= columns; ++column) {
      cells_[index(row, column)] = cells_[index(row + 1, column)];
    }
  }
  blankRow(windowBottom_);
}

void ScreenModel::lineEnd() {
  if (listener_) listener_->lineEnded();
  lineFull_ = false;
  cursorColumn_ = 1;
  if (cursorRow_ > windowBottom_) {
    // Row 25 below the window: back onto the window's bottom row, scrolling.
    cursorRow_ = windowBottom_;
    scrollWindow();
  } else if (cursorRow_ == windowBottom_) {
    scrollWindow();
  } else {
    ++cursorRow_;
  }
}

void ScreenModel::placeCharacter(std::uint8_t code) {
  if (lineFull_) lineEnd();
  cells_[index(cursorRow_, cursorColumn_)] = code;
  if (listener_) listener_->characterWritten(code);
  if (cursorColumn_ == columns) {
    // The cursor stays on column 80 and the wrap waits, so a full row followed by a line end
    // advances one row, not two.
    lineFull_ = true;
  } else {
    ++cursorColumn_;
  }
}

void ScreenModel::cursorRight() {
  if (lineFull_) return;  // shown on column 80 already; nothing further right
  if (cursorColumn_ < columns) {
    ++cursorColumn_;
  } else if (cursorRow_ < windowBottom_) {
    cursorColumn_ = 1;
    ++cursorRow_;
  }
}

void ScreenModel::cursorLeft() {
  // The cursor shows on column 80 here, so one step left is 79, and the next character no longer
  // wraps.
  if (lineFull_) {
    lineFull_ = false;
    cursorColumn_ = columns - 1;
    return;
  }
  if (cursorColumn_ > 1) {
    --cursorColumn_;
  } else if (cursorRow_ > windowTop_) {
    cursorColumn_ = columns;
    --cursorRow_;
  }
}

void ScreenModel::cursorUp() {
  if (cursorRow_ > windowTop_) --cursorRow_;
}

void ScreenModel::cursorDown() {
  if (cursorRow_ < windowBottom_) ++cursorRow_;
}

void ScreenModel::writeChar(std::uint8_t code) {
  switch (code) {
    case 7:
      ringBell();
      return;
    case 9:
      do {
        placeCharacter(' ');
      } while (!lineFull_ && (cursorColumn_ - 1) % 8 != 0);
      return;
    case 10:
    case 13:
      lineEnd();
      return;
    case 11:
      homeCursor();
      return;
    case 12:
      blankWindow();
      homeCursor();
      return;
    case 28:
      cursorRight();
      return;
    case 29:
      cursorLeft();
      return;
    case 30:
      cursorUp();
      return;
    case 31:
      cursorDown();
      return;
    default:
      placeCharacter(code);
      return;
  }
}

void ScreenModel::writeChars(std::string_view text) {
  for (char c : text) writeChar(static_cast<std::uint8_t>(c));
}

void ScreenModel::putText(std::string_view text) {
  if (text.empty()) return;
  const int left = lineFull_ ? 0 : columns + 1 - cursorColumn_;
  // At column 76 five bytes fit, while six start on a new line. Text already at column 1 stays
  // there, however long, and wraps as it is written.
  if (static_cast<int>(text.size()) > left && (lineFull_ || cursorColumn_ != 1)) lineEnd();
  writeChars(text);
}

void ScreenModel::putInteger(std::int16_t value) { putText(numberItemText(value)); }

void ScreenModel::endLine() { writeChar(13); }

void ScreenModel::clearScreen() {
  blankWindow();
  // Row 25 is blanked separately because it can lie below the window, where code 12 leaves it
  // alone.
  blankRow(rows);
  homeCursor();
}

void ScreenModel::setTextWindow(int top, int bottom) {
  // Checked before anything is stored, so a refused window leaves the old one in force.
  if (top < 1 || bottom > rows || top > bottom) raiseFailure(failure::illegalFunctionCall);
  windowTop_ = top;
  windowBottom_ = bottom;
  homeCursor();
}

void ScreenModel::locate(int row, int column) {
  const bool rowInWindow = row >= windowTop_ && row <= windowBottom_;
  const bool rowBelowWindow = row == rows && windowBottom_ < rows;
  if (!(rowInWindow || rowBelowWindow) || column < 1 || column > columns) {
    raiseFailure(failure::illegalFunctionCall);
  }
  lineFull_ = false;
  cursorRow_ = row;
  cursorColumn_ = column;
}

}  // namespace pagewerk
