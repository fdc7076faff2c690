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

// One unit of input from the terminal: a byte as ncurses' wgetch delivers
// it (the decoder puts a character's bytes together by the locale's
// character set), a character already decoded (a Unicode code point, control
// characters included), or a key code (KEY_LEFT, KEY_F(1), or a code ncurses
// made up for a terminfo extended key).
struct HostInput {
  enum class Kind { character, keyCode, byte };
  Kind kind = Kind::character;
  int value = 0;

  static HostInput character(char32_t c) { return {Kind::character, static_cast<int>(c)}; }
  static HostInput keyCode(int code) { return {Kind::keyCode, code}; }
  static HostInput byte(std::uint8_t b) { return {Kind::byte, b}; }
  bool isKeyCode() const { return kind == Kind::keyCode; }
};

// Puts a character's bytes together by the locale's character set (the
// calling thread's LC_CTYPE, as mbrtowc reads it). A byte that cannot
// begin or go on a character there is one key without a character, and the
// bytes after it are decoded afresh, so that nothing typed after it is lost.
class CharacterAssembly {
 public:
  // A decoded character, or nothing for a byte that does not decode.
  using Piece = std::optional<char32_t>;
  std::vector<Piece> feed(std::uint8_t byte);
  // Bytes of a character begun and not finished are held.
  bool holding() const { return !held_.empty(); }
  // What is held given up: one key without a character for its first byte,
  // the rest decoded afresh.
  std::vector<Piece> giveUp();

 private:
  void decodeHeld(std::vector<Piece>& pieces);
  std::string held_;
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

// Decodes a terminal's input. Esc, Alt with a key and the escape sequences
// that ncurses did not match share the byte 27: the key of an Alt key, or the
// next byte of a sequence, follows within altWindow. A lone Esc is held that
// long and then given out by expire(); Esc and any key within it (a letter,
// a digit, Backspace, Enter, a key code) is one Alt key; a sequence that
// stops short is given out as a key without a character, so that no part of
// it is ever typed into an answer. Esc twice is Alt with what follows the
// second one (Alt with a cursor key arrives so). Bytes of a character not
// yet complete are held within the same window.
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
  // A decoded character or key code, once the locale's bytes are put together.
  void feedDecoded(HostInput input, TimePoint at, std::vector<KeyEvent>& events);
  void feedPieces(const std::vector<CharacterAssembly::Piece>& pieces, TimePoint at, std::vector<KeyEvent>& events);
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
  // The held Esc came directly after another: what it makes is an Alt key.
  bool altHeld_ = false;
  CharacterAssembly characters_;
  // The moment the first byte of an unfinished character came.
  std::optional<TimePoint> characterHeldSince_;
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
