#include "console/terminal/key_decoder.hpp"

#include <curses.h>

#include "console/terminal/cp437.hpp"
#include "console/terminal/escape_sequences.hpp"

namespace pagewerk {

namespace {

constexpr char32_t escape = 27;
constexpr char32_t controlT = 20;
// Longer than the parameters of any key's sequence ("[1;5~" and the like).
constexpr std::size_t maxSequence = 16;

bool isLetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

KeyEvent special(KeyCode code) { return KeyEvent::special(code); }

}  // namespace

std::optional<KeyEvent> KeyDecoder::decodeKeyCode(int code) const {
  // The terminal's own codes for Ctrl with a cursor key come first: they are
  // made up by ncurses at start-up and could be any number above the fixed ones.
  if (code != 0) {
    if (code == modified_.ctrlLeft) return special(KeyCode::ctrlLeft);
    if (code == modified_.ctrlRight) return special(KeyCode::ctrlRight);
    if (code == modified_.ctrlHome) return special(KeyCode::ctrlHome);
    if (code == modified_.ctrlEnd) return special(KeyCode::ctrlEnd);
    if (code == modified_.ctrlPageDown) return special(KeyCode::ctrlPageDown);
  }
  if (code >= KEY_F0 && code <= KEY_F(63)) return KeyEvent::special(KeyCode::function, code - KEY_F0);
  switch (code) {
    case KEY_UP: return special(KeyCode::up);
    case KEY_DOWN: return special(KeyCode::down);
    case KEY_LEFT:
    case KEY_SLEFT: return special(KeyCode::left);
    case KEY_RIGHT:
    case KEY_SRIGHT: return special(KeyCode::right);
    case KEY_HOME:
    case KEY_SHOME:
    case KEY_A1: return special(KeyCode::home);
    case KEY_END:
    case KEY_SEND:
    case KEY_C1: return special(KeyCode::end);
    case KEY_IC: return special(KeyCode::insert);
    case KEY_DC: return special(KeyCode::del);
    case KEY_PPAGE:
    case KEY_A3: return special(KeyCode::pageUp);
    case KEY_NPAGE:
    case KEY_C3: return special(KeyCode::pageDown);
    case KEY_BACKSPACE: return KeyEvent::character(8);
    case KEY_ENTER: return KeyEvent::character(13);
    case KEY_BREAK: return special(KeyCode::ctrlBreak);
    // A resize is the terminal's business, a mouse report nobody's.
    case KEY_RESIZE:
    case KEY_MOUSE: return std::nullopt;
    default: return special(KeyCode::other);
  }
}

std::optional<KeyEvent> KeyDecoder::decodeCharacter(char32_t c) const {
  switch (c) {
    case 0: return special(KeyCode::nullKey);  // Ctrl-2 / Ctrl-@
    case 127: return KeyEvent::character(8);   // the Backspace key of most terminals
    case controlT: return std::nullopt;        // Ctrl-T has no use here
    default: break;
  }
  if (c < 128) return KeyEvent::character(static_cast<std::uint8_t>(c));
  // A typed picture of a control code (♥ is code 3) must not act as that
  // control key; only the printable codes can be typed as glyphs.
  if (auto code = cp437FromUnicode(c); code && *code >= 32) return KeyEvent::character(*code);
  return std::nullopt;  // a character the screen cannot show
}

void KeyDecoder::giveOutHeld(std::vector<KeyEvent>& events) {
  if (sequence_.empty()) {
    events.push_back(KeyEvent::character(27));
  } else if (sequence_ == "O") {
    events.push_back(KeyEvent::special(KeyCode::alt, 'O'));  // Esc O is Alt with O until a final byte follows
  } else {
    events.push_back(special(KeyCode::other));  // a sequence cut short: no part of it is typed
  }
  letGo();
}

void KeyDecoder::letGo() {
  escapeHeldSince_.reset();
  sequence_.clear();
  sequenceTooLong_ = false;
}

bool KeyDecoder::continueEscape(HostInput input, TimePoint at, std::vector<KeyEvent>& events) {
  if (at - *escapeHeldSince_ > altWindow) {
    giveOutHeld(events);
    return false;
  }
  const int c = input.isKeyCode ? -1 : input.value;
  const auto hold = [&] {
    escapeHeldSince_ = at;
    return true;
  };
  if (sequence_.empty()) {
    if (c == '[' || c == 'O') {
      sequence_ += static_cast<char>(c);
      return hold();
    }
    if (isLetter(c)) {
      events.push_back(KeyEvent::special(KeyCode::alt, c));
      letGo();
      return true;
    }
    giveOutHeld(events);
    return false;
  }
  if (sequence_ == "[" && c == '[') {
    sequence_ += '[';
    return hold();
  }
  if (sequence_ != "[[" && isSequenceParameter(c)) {
    // A sequence longer than any key's is still read to its end, so that
    // none of it is typed, but it is no key.
    if (sequence_.size() < maxSequence) sequence_ += static_cast<char>(c);
    else sequenceTooLong_ = true;
    return hold();
  }
  if (isSequenceFinal(c)) {
    events.push_back(sequenceTooLong_ ? special(KeyCode::other)
                                      : escapeSequenceKey(sequence_ + static_cast<char>(c)));
    letGo();
    return true;
  }
  giveOutHeld(events);
  return false;
}

std::vector<KeyEvent> KeyDecoder::feed(HostInput input, TimePoint at) {
  std::vector<KeyEvent> events;
  if (escapeHeldSince_ && continueEscape(input, at, events)) return events;
  if (!input.isKeyCode && input.value == static_cast<int>(escape)) {
    escapeHeldSince_ = at;
    return events;
  }
  const auto key = input.isKeyCode ? decodeKeyCode(input.value) : decodeCharacter(static_cast<char32_t>(input.value));
  if (key) events.push_back(*key);
  return events;
}

std::optional<TimePoint> KeyDecoder::expiry() const {
  if (!escapeHeldSince_) return std::nullopt;
  return *escapeHeldSince_ + altWindow;
}

std::vector<KeyEvent> KeyDecoder::expire(TimePoint now) {
  if (!escapeHeldSince_ || now < *escapeHeldSince_ + altWindow) return {};
  std::vector<KeyEvent> events;
  giveOutHeld(events);
  return events;
}

std::optional<KeyEvent> StreamKeyDecoder::feed(std::uint8_t byte) {
  const bool lineFeedOfPair = afterCarriageReturn_ && byte == '\n';
  afterCarriageReturn_ = byte == '\r';
  if (lineFeedOfPair) return std::nullopt;
  if (byte == '\r' || byte == '\n') return KeyEvent::character(13);
  if (byte == 0) return KeyEvent::special(KeyCode::nullKey);
  if (byte == controlT) return std::nullopt;
  return KeyEvent::character(byte);
}

}  // namespace pagewerk
