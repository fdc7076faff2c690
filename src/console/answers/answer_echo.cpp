#include "console/answers/answer_echo.hpp"

#include "console/screen/screen_model.hpp"

#include <algorithm>

namespace pagewerk {

namespace {
constexpr int columns = ScreenModel::columns;
}

AnswerEcho::AnswerEcho(ScreenModel& screen)
    : screen_(screen),
      // In the line-full position the first character goes to the next row.
      startOffset_(static_cast<std::size_t>(screen.lineFull() ? columns : screen.cursorColumn() - 1)),
      lineRows_{screen.cursorRow()} {}

AnswerEcho::Place AnswerEcho::placeOf(std::size_t index) const {
  const std::size_t offset = startOffset_ + index;
  return {offset / columns, static_cast<int>(offset % columns) + 1};
}

void AnswerEcho::startLine() {
  // A line end from the last line begun: the model moves down or scrolls the
  // window; rows that scroll take the answer's lines with them.
  const int last = lineRows_.back();
  const bool scrolls = last == 0 || last >= screen_.windowBottom();
  screen_.locate(last == 0 ? screen_.windowBottom() : last, 1);
  screen_.lineEnd();
  if (scrolls) {
    for (int& row : lineRows_) {
      if (row >= screen_.windowTop() && row <= screen_.windowBottom()) {
        row = row == screen_.windowTop() ? 0 : row - 1;
      }
    }
  }
  lineRows_.push_back(screen_.cursorRow());
}

int AnswerEcho::rowOf(std::size_t line) {
  while (lineRows_.size() <= line) startLine();
  return lineRows_[line];
}

void AnswerEcho::writeAt(std::size_t index, char c) {
  const Place place = placeOf(index);
  const int row = rowOf(place.line);
  if (row == 0) return;  // scrolled away above the window
  screen_.locate(row, place.column);
  screen_.writeChar(static_cast<std::uint8_t>(c));
}

void AnswerEcho::putCursor(std::size_t position, std::size_t length) {
  const Place place = placeOf(position);
  if (position < length || place.column != 1 || place.line == 0) {
    const int row = rowOf(place.line);
    if (row != 0) screen_.locate(row, place.column);
    return;
  }
  // Just after a character in column 80 at the end of the answer: the cursor
  // stands in the line-full position of that row, as the screen leaves it
  // after writing column 80, also when a longer answer had begun the row
  // below, so that Enter performs the same one line end either way.
  const int row = lineRows_[place.line - 1];
  if (row == 0) return;
  screen_.locate(row, columns);
  screen_.writeChar(screen_.cell(row, columns));
}

void AnswerEcho::show(const std::string& text, std::size_t position) {
  std::size_t same = 0;
  while (same < text.size() && same < shown_.size() && text[same] == shown_[same]) ++same;
  for (std::size_t i = same; i < text.size(); ++i) writeAt(i, text[i]);
  for (std::size_t i = std::max(same, text.size()); i < shown_.size(); ++i) writeAt(i, ' ');
  shown_ = text;
  putCursor(position, text.size());
}

}  // namespace pagewerk
