#pragma once
// The one place where host input becomes the program's key events. Both
// decoders are pure: they are fed what the host delivered and when, and never
// wait themselves, so tests drive them with made-up codes and moments.

#include <cstdint>
#include <optional>
#include <vector>

#include "console/clock.hpp"
#include "console/terminal/key.hpp"

namespace pagewerk {

// One unit of input as ncurses' wget_wch delivers it: a typed character (a
// Unicode code point, control characters included) or a key code (KEY_LEFT,
// KEY_F(1), or a code ncurses made up for a terminfo extended key).
struct HostInput {
  bool isKeyCode = false;
  int value = 0;

  static HostInput character(char32_t c) { return {false, static_cast<int>(c)}; }
  static HostInput keyCode(int code) { return {true, code}; }
};

// The codes ncurses gave the Ctrl-modified keys of this terminal's terminfo
// (kLFT5 and friends); 0 where the terminal has no such key.
struct ModifiedKeyCodes {
  int ctrlLeft = 0;
  int ctrlRight = 0;
  int ctrlHome = 0;
  int ctrlEnd = 0;
  int ctrlPageDown = 0;
};

// Decodes a terminal's input. Esc and Alt with a letter share the byte 27:
// the letter of an Alt key follows within altWindow, a lone Esc is held that
// long and then given out by expire().
class KeyDecoder {
 public:
  static constexpr Milliseconds altWindow{25};

  explicit KeyDecoder(ModifiedKeyCodes modified) : modified_(modified) {}

  // The key events that the input, arriving at the given moment, completes.
  std::vector<KeyEvent> feed(HostInput input, TimePoint at);
  // When a held Esc becomes a key of its own, if one is held.
  std::optional<TimePoint> expiry() const;
  // Gives out the held Esc once its window has passed by the given moment.
  std::vector<KeyEvent> expire(TimePoint now);

 private:
  std::optional<KeyEvent> decodeKeyCode(int code) const;
  std::optional<KeyEvent> decodeCharacter(char32_t c) const;

  ModifiedKeyCodes modified_;
  std::optional<TimePoint> escapeHeldSince_;
};

// Decodes redirected standard input, where every byte is a key: a carriage
// return, a line feed, or the two together are one Enter.
class StreamKeyDecoder {
 public:
  std::optional<KeyEvent> feed(std::uint8_t byte);

 private:
  bool afterCarriageReturn_ = false;
};

}  // namespace pagewerk
