#pragma once
// The one place where host input becomes the program's key events. Both
// decoders are pure: they are fed what the host delivered and when, and never
// wait themselves, so tests drive them with made-up codes and moments.

#include <cstdint>
#include <optional>
#include <string>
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

// Decodes a terminal's input. Esc, Alt with a letter and the escape
// sequences that ncurses did not match share the byte 27: the letter of an
// Alt key, or the next byte of a sequence, follows within altWindow. A lone
// Esc is held that long and then given out by expire(); a sequence that
// stops short is given out as a key without a character, so that no part of
// it is ever typed into an answer.
class KeyDecoder {
 public:
  static constexpr Milliseconds altWindow{25};

  explicit KeyDecoder(ModifiedKeyCodes modified) : modified_(modified) {}

  // The key events that the input, arriving at the given moment, completes.
  std::vector<KeyEvent> feed(HostInput input, TimePoint at);
  // When what is held (an Esc, a sequence begun) becomes a key of its own.
  std::optional<TimePoint> expiry() const;
  // Gives out what is held once its window has passed by the given moment.
  std::vector<KeyEvent> expire(TimePoint now);

 private:
  std::optional<KeyEvent> decodeKeyCode(int code) const;
  std::optional<KeyEvent> decodeCharacter(char32_t c) const;
  // Takes the input into the held Esc or sequence; false when it belongs to
  // neither, after what was held has been given out.
  bool continueEscape(HostInput input, TimePoint at, std::vector<KeyEvent>& events);
  // What is held, given out as it stands, and let go.
  void giveOutHeld(std::vector<KeyEvent>& events);
  // Holds nothing any more: no Esc, no sequence begun.
  void letGo();

  ModifiedKeyCodes modified_;
  // The moment of the last byte held; empty when nothing is.
  std::optional<TimePoint> escapeHeldSince_;
  // The bytes after the held Esc: empty, an introducer ('[', 'O', "[["),
  // then parameter bytes (at most 16 of them are kept).
  std::string sequence_;
  bool sequenceTooLong_ = false;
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
