#include "console/terminal/key_decoder.hpp"

#include <curses.h>

#include <cwchar>

#include "console/cp437.hpp"
#include "console/terminal/escape_sequences.hpp"

namespace pagewerk {

namespace {

constexpr char32_t escape = 27;
constexpr char32_t controlT = 20;
// Longer than the parameters of any key's sequence ("[1;5~" and the like).
constexpr std::size_t maxSequence = 16;

// The key code that stands for a byte the locale cannot decode: no code
// ncurses gives, so it decodes as a key without a character.
constexpr int undecodableByte = -1;

KeyEvent special(KeyCode code) { return KeyEvent::special(code); }
KeyEvent alt(int detail) { return KeyEvent::special(KeyCode::alt, detail); }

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
    // The VT220's Find and Select sit where Home and End are on a PC, and
    // send what other entries call Home and End (Esc [ 1 ~, Esc [ 4 ~).
    case KEY_HOME:
    case KEY_SHOME:
    case KEY_FIND:
    case KEY_A1: return special(KeyCode::home);
    case KEY_END:
    case KEY_SEND:
    case KEY_SELECT:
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
    // An entry that names Ctrl-Z its suspend key (the Linux console's) still
    // sends the byte 26, which is a key like any other here.
    case KEY_SUSPEND: return KeyEvent::character(26);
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

std::vector<CharacterAssembly::Piece> CharacterAssembly::feed(std::uint8_t byte) {
  std::vector<Piece> pieces;
  held_ += static_cast<char>(byte);
  decodeHeld(pieces);
  return pieces;
}

std::vector<CharacterAssembly::Piece> CharacterAssembly::giveUp() {
  std::vector<Piece> pieces;
  while (holding()) {
    pieces.push_back(std::nullopt);
    held_.erase(0, 1);
    decodeHeld(pieces);
  }
  return pieces;
}

void CharacterAssembly::decodeHeld(std::vector<Piece>& pieces) {
  while (holding()) {
    std::mbstate_t state{};
    wchar_t wide = 0;
    const std::size_t used = std::mbrtowc(&wide, held_.data(), held_.size(), &state);
    if (used == static_cast<std::size_t>(-2)) return;  // the character goes on in the next byte
    if (used == static_cast<std::size_t>(-1)) {
      // Its first byte begins no character: that byte alone is lost, not
      // what came with it.
      pieces.push_back(std::nullopt);
      held_.erase(0, 1);
      continue;
    }
    pieces.push_back(static_cast<char32_t>(wide));
    held_.erase(0, used == 0 ? 1 : used);
  }
}

void KeyDecoder::giveOutHeld(std::vector<KeyEvent>& events) {
  if (sequence_.empty()) {
    events.push_back(altHeld_ ? alt(27) : KeyEvent::character(27));
  } else if (sequence_ == "O") {
    events.push_back(alt('O'));  // Esc O is Alt with O until a final byte follows
  } else {
    events.push_back(special(KeyCode::other));  // a sequence cut short: no part of it is typed
  }
  letGo();
}

void KeyDecoder::letGo() {
  escapeHeldSince_.reset();
  sequence_.clear();
  sequenceTooLong_ = false;
  altHeld_ = false;
}

bool KeyDecoder::continueEscape(HostInput input, TimePoint at, std::vector<KeyEvent>& events) {
  if (at - *escapeHeldSince_ > altWindow) {
    giveOutHeld(events);
    return false;
  }
  const int c = input.isKeyCode() ? -1 : input.value;
  const auto hold = [&] {
    escapeHeldSince_ = at;
    return true;
  };
  if (sequence_.empty()) {
    if (c == '[' || c == 'O') {
      sequence_ += static_cast<char>(c);
      return hold();
    }
    if (c == static_cast<int>(escape) && !altHeld_) {
      altHeld_ = true;
      return hold();
    }
    // Whatever key follows at once was pressed with Alt: a digit, a sign,
    // Backspace or Enter as much as a letter. Taken apart, Esc would clear
    // the answer and the key would act on its own.
    if (input.isKeyCode() && !decodeKeyCode(input.value)) {
      giveOutHeld(events);
      return false;
    }
    events.push_back(alt(input.isKeyCode() ? 0 : c));
    letGo();
    return true;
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
    KeyEvent key = sequenceTooLong_ ? special(KeyCode::other) : escapeSequenceKey(sequence_ + static_cast<char>(c));
    if (altHeld_ && !key.is(KeyCode::other)) key = alt(0);
    events.push_back(key);
    letGo();
    return true;
  }
  giveOutHeld(events);
  return false;
}

void KeyDecoder::feedDecoded(HostInput input, TimePoint at, std::vector<KeyEvent>& events) {
  if (escapeHeldSince_ && continueEscape(input, at, events)) return;
  if (!input.isKeyCode() && input.value == static_cast<int>(escape)) {
    escapeHeldSince_ = at;
    return;
  }
  const auto key = input.isKeyCode() ? decodeKeyCode(input.value) : decodeCharacter(static_cast<char32_t>(input.value));
  if (key) events.push_back(*key);
}

void KeyDecoder::feedPieces(const std::vector<CharacterAssembly::Piece>& pieces, TimePoint at,
                            std::vector<KeyEvent>& events) {
  for (const auto& piece : pieces) {
    feedDecoded(piece ? HostInput::character(*piece) : HostInput::keyCode(undecodableByte), at, events);
  }
}

std::vector<KeyEvent> KeyDecoder::feed(HostInput input, TimePoint at) {
  std::vector<KeyEvent> events;
  if (input.kind != HostInput::Kind::byte) {
    // What breaks into an unfinished character ends it.
    feedPieces(characters_.giveUp(), at, events);
    characterHeldSince_.reset();
    feedDecoded(input, at, events);
    return events;
  }
  // A character whose bytes are slow to come is given up, as a sequence is.
  if (characters_.holding() && at - *characterHeldSince_ > altWindow) feedPieces(characters_.giveUp(), at, events);
  if (!characters_.holding()) characterHeldSince_ = at;
  feedPieces(characters_.feed(static_cast<std::uint8_t>(input.value)), at, events);
  if (!characters_.holding()) characterHeldSince_.reset();
  return events;
}

std::optional<TimePoint> KeyDecoder::expiry() const {
  std::optional<TimePoint> first;
  if (escapeHeldSince_) first = *escapeHeldSince_ + altWindow;
  if (characterHeldSince_ && (!first || *characterHeldSince_ + altWindow < *first)) {
    first = *characterHeldSince_ + altWindow;
  }
  return first;
}

std::vector<KeyEvent> KeyDecoder::expire(TimePoint now) {
  std::vector<KeyEvent> events;
  if (escapeHeldSince_ && now >= *escapeHeldSince_ + altWindow) giveOutHeld(events);
  if (characterHeldSince_ && now >= *characterHeldSince_ + altWindow) {
    characterHeldSince_.reset();
    feedPieces(characters_.giveUp(), now, events);
  }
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
