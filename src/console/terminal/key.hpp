#pragma once
// Key events as the program sees them, whatever terminal they came from.
// Codes 0 to 255 are characters, control codes included: Ctrl-A is 1, Enter 13,
// Backspace 8, Tab 9, Esc 27, Ctrl-C 3. Keys without a character have codes
// from 256 on.

#include <cstdint>

namespace pagewerk {

enum class KeyCode : int {
  // 0..255: characters
  up = 256,
  down,
  left,
  right,
  home,
  end,
  insert,
  del,
  pageUp,
  pageDown,
  ctrlLeft,
  ctrlRight,
  ctrlHome,
  ctrlEnd,
  ctrlPageDown,
  ctrlBreak,
  nullKey,     // Ctrl-2 (Ctrl-@): enters code 254
  function,    // F1 to F12 and other keys that carry no character
  alt,         // Esc with any key: its character in KeyEvent::detail, 0 for a key without one
  other,       // anything else the terminal reports
  endOfInput,  // scripted standard input has ended
};

struct KeyEvent {
  int code = 0;     // a character 0..255 or a KeyCode
  int detail = 0;   // the character for Alt, the number for a function key

  static KeyEvent character(std::uint8_t c) { return {c, 0}; }
  static KeyEvent special(KeyCode k, int detail = 0) { return {static_cast<int>(k), detail}; }
  bool isCharacter() const { return code >= 0 && code <= 255; }
  bool is(KeyCode k) const { return code == static_cast<int>(k); }
  bool operator==(const KeyEvent&) const = default;
};

}  // namespace pagewerk
