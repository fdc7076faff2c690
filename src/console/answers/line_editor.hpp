#pragma once
// The line editor's state for one answer and what each key does to it, kept
// apart from the screen: the echo (answer_echo.hpp) draws whatever this leaves.

#include <cstddef>
#include <string>

#include "console/terminal/key.hpp"

namespace pagewerk {

class LineEditor {
 public:
  static constexpr std::size_t maxLength = 255;

  enum class Outcome {
    edited,    // the answer or the edit position may have changed
    bell,      // refused: the bell sounds, nothing changes
    finished,  // Enter: the answer is complete
    stop,      // Ctrl-C or Ctrl-Break: the program stops
  };

  Outcome apply(const KeyEvent& key);

  const std::string& text() const { return text_; }
  std::size_t position() const { return position_; }
  bool insertMode() const { return insert_; }

 private:
  Outcome applyCharacterKey(std::uint8_t code);
  Outcome applySpecialKey(const KeyEvent& key);
  Outcome type(std::uint8_t code);
  Outcome typeTab();
  Outcome moveRight();
  void backspace();
  void deleteUnder();
  void wordLeft();
  void wordRight();
  // The keys that move or end or clear also leave insert mode.
  Outcome leaveInsert(Outcome outcome) {
    insert_ = false;
    return outcome;
  }

  std::string text_;
  std::size_t position_ = 0;
  bool insert_ = false;
};

}  // namespace pagewerk
