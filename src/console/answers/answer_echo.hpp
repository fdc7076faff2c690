#pragma once
// Shows an answer while it is typed: from the cursor where it began, wrapping
// at column 80 and scrolling the text window like any other output, with the
// cursor at the edit position.

#include <cstddef>
#include <string>
#include <vector>

namespace pagewerk {

class ScreenModel;

class AnswerEcho {
 public:
  // Starts at the screen's cursor.
  explicit AnswerEcho(ScreenModel& screen);

  // Redraws what changed since the last call and puts the cursor at position.
  void show(const std::string& text, std::size_t position);

 private:
  struct Place {
    std::size_t line;  // the answer's screen line, 0 being the row it began on
    int column;
  };
  Place placeOf(std::size_t index) const;
  // The screen row of an answer line, 0 once it has scrolled out of the window.
  int rowOf(std::size_t line);
  void startLine();
  void writeAt(std::size_t index, char c);
  void putCursor(std::size_t position, std::size_t length);

  ScreenModel& screen_;
  std::size_t startOffset_;      // cells before the answer on its first line
  std::vector<int> lineRows_;    // screen row of each answer line begun so far
  std::string shown_;            // what is on the screen now
};

}  // namespace pagewerk
