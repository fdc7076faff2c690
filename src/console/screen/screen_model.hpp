#pragma once
// The 25x80 text screen as pure data: cells of code page 437 bytes, the text
// window, the cursor with its line-full position, and the rules for writing
// characters, line ends, scrolling and item placement. It draws nothing; a
// Terminal draws it, and a ScreenListener hears each character as it is written
// (that is how a redirected standard output gets its transcript).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace pagewerk {

class ScreenListener {
 public:
  virtual ~ScreenListener() = default;
  virtual void characterWritten(std::uint8_t code) = 0;  // a glyph placed on the screen
  virtual void lineEnded() = 0;                          // a line end (also a wrap)
};

class ScreenModel {
 public:
  static constexpr int rows = 25;
  static constexpr int columns = 80;

  ScreenModel();

  // The console operations.
  void clearScreen();
  void setTextWindow(int top, int bottom);  // failure 5 outside 1 <= top <= bottom <= 25
  void locate(int row, int column);         // failure 5 outside the window (or row 25 below it)
  void putText(std::string_view text);      // one text item, with item placement
  void putInteger(std::int16_t value);      // one number item
  void endLine();                           // one line end

  // Writes one character with the control-code rules but no item placement
  // (prompts and the line editor's echo use this).
  void writeChar(std::uint8_t code);
  void writeChars(std::string_view text);
  void lineEnd();
  void ringBell() { ++bellCount_; }

  // Reading the model back.
  std::uint8_t cell(int row, int column) const { return cells_[index(row, column)]; }
  std::string rowText(int row) const;  // the 80 bytes of a row
  int cursorRow() const { return cursorRow_; }
  int cursorColumn() const { return lineFull_ ? columns : cursorColumn_; }  // as shown
  bool lineFull() const { return lineFull_; }
  int windowTop() const { return windowTop_; }
  int windowBottom() const { return windowBottom_; }
  unsigned bellCount() const { return bellCount_; }

  // Where the window and the cursor stand, the line-full position included.
  // A note written elsewhere on the screen (a status row) puts them back
  // afterwards, so that what prints next, a break's "*Break*" too, lands
  // where the window's own printing left off.
  struct Place {
    int windowTop, windowBottom, row, column;
    bool lineFull;
  };
  Place place() const { return {windowTop_, windowBottom_, cursorRow_, cursorColumn_, lineFull_}; }
  void returnTo(const Place& place) {
    windowTop_ = place.windowTop;
    windowBottom_ = place.windowBottom;
    cursorRow_ = place.row;
    cursorColumn_ = place.column;
    lineFull_ = place.lineFull;
  }

  void setListener(ScreenListener* listener) { listener_ = listener; }
  ScreenListener* listener() const { return listener_; }

 private:
  static int index(int row, int column) { return (row - 1) * columns + (column - 1); }
  void blankRow(int row);
  void blankWindow();
  // To the window's top left corner, out of the line-full position.
  void homeCursor();
  void scrollWindow();
  void placeCharacter(std::uint8_t code);
  void cursorRight();
  void cursorLeft();
  void cursorUp();
  void cursorDown();

  std::array<std::uint8_t, rows * columns> cells_{};
  int windowTop_ = 1;
  int windowBottom_ = 24;
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
  bool lineFull_ = false;
  unsigned bellCount_ = 0;
  ScreenListener* listener_ = nullptr;
};

}  // namespace pagewerk
