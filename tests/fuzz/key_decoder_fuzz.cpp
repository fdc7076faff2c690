// The key decoders with arbitrary input: nothing crashes; every event is a
// character or a known key; nothing stays held once its window has passed,
// and nothing is held longer than a window after the last input; a whole
// escape sequence that arrives at once is one key, and without a character
// (but for the keypad's own in application mode); a sequence cut short,
// by time or by a control code, types none of its bytes. The stream decoder
// gives one Enter per line end (a CR LF pair counts once) and one key for
// every other byte but Ctrl-T.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/terminal/key_decoder.hpp"

namespace {

using namespace pagewerk;

void check(bool condition) {
  if (!condition) std::abort();
}

void checkEvent(const KeyEvent& key) {
  if (key.isCharacter()) {
    check(key.code != 20);                  // Ctrl-T is never a key
    return;
  }
  check(key.code >= static_cast<int>(KeyCode::up) && key.code < static_cast<int>(KeyCode::endOfInput));
  if (key.is(KeyCode::alt)) {
    // Esc with any key is one Alt key: the character it came with, or 0 for
    // a key that has none.
    check(key.detail >= 0 && key.detail <= 0x10FFFF);
  }
}

// The bytes after Esc of a sequence made from the value: an introducer, up
// to five parameter or intermediate bytes, and (when whole) a final byte.
std::string sequenceFrom(int value, bool whole) {
  static constexpr char introducers[][3] = {"[", "O", "[["};
  std::string bytes = introducers[value % 3];
  unsigned bits = static_cast<unsigned>(value) >> 2;
  if (bytes != "[[") {
    for (unsigned count = bits % 6; count > 0; --count) {
      bits = bits * 1103515245u + 12345u;
      bytes += static_cast<char>(0x20 + (bits >> 16) % 0x20);
    }
  }
  if (whole) {
    char final = static_cast<char>(0x40 + (static_cast<unsigned>(value) >> 9) % 0x3F);
    if (bytes == "[" && final == '[') final = '~';  // "[[" is the Linux console's introducer
    bytes += final;
  }
  return bytes;
}

bool isKeypadKey(const std::string& afterEscape) {
  const char final = afterEscape.back();
  return afterEscape.size() == 2 && afterEscape[0] == 'O' && (final == 'M' || (final >= 'j' && final <= 'y'));
}

void fuzzTerminalDecoder(const std::uint8_t* data, std::size_t size) {
  // Codes ncurses might have made up for the modified keys, chosen by the input.
  const ModifiedKeyCodes modified{0x200 + (size > 0 ? data[0] : 0), 0x201, 0x300, 0, -1};
  KeyDecoder decoder(modified);
  TimePoint now{};
  std::vector<KeyEvent> out;
  auto take = [&](const std::vector<KeyEvent>& keys) {
    for (const auto& key : keys) checkEvent(key);
    out.insert(out.end(), keys.begin(), keys.end());
  };
  auto feedCharacter = [&](int c) { take(decoder.feed(HostInput::character(static_cast<char32_t>(c)), now)); };
  auto feedSequence = [&](const std::string& afterEscape) {
    // Whatever was held goes first, so that only the sequence's keys are looked at.
    now += KeyDecoder::altWindow + Milliseconds(1);
    take(decoder.expire(now));
    check(!decoder.expiry().has_value());
    out.clear();
    feedCharacter(27);
    for (char c : afterEscape) feedCharacter(static_cast<unsigned char>(c));
  };
  // Records of four bytes: kind, two bytes of value, milliseconds since the last.
  for (std::size_t at = 0; at + 4 <= size; at += 4) {
    const int kind = data[at] % 4;
    const int value = data[at + 1] | (data[at + 2] << 8);
    now += Milliseconds(data[at + 3] % 64);
    take(decoder.expire(now));
    if (kind == 2) {
      const std::string afterEscape = sequenceFrom(value, true);
      feedSequence(afterEscape);
      check(out.size() == 1);
      check(!out[0].isCharacter() || isKeypadKey(afterEscape));
    } else if (kind == 3) {
      feedSequence(sequenceFrom(value, false));
      // Cut short by the window or by a control code other than Esc.
      const int breaker = data[at + 3] % 32;
      if (breaker == 27 || breaker == 0) {
        now += KeyDecoder::altWindow;
        take(decoder.expire(now));
      } else {
        feedCharacter(breaker);
      }
      for (const KeyEvent& key : out) check(!key.isCharacter() || key.code < 32);
    } else {
      // A character, a key code, or (high bit of the value) a byte of the terminal's.
      const HostInput input = kind == 1             ? HostInput::keyCode(value)
                              : (value & 0x8000) != 0 ? HostInput::byte(static_cast<std::uint8_t>(value))
                                                      : HostInput::character(static_cast<char32_t>(value));
      take(decoder.feed(input, now));
    }
    check(!decoder.expiry().has_value() || *decoder.expiry() <= now + KeyDecoder::altWindow);
  }
  now += KeyDecoder::altWindow;
  take(decoder.expire(now));
  check(!decoder.expiry().has_value());
}

void fuzzStreamDecoder(const std::uint8_t* data, std::size_t size) {
  StreamKeyDecoder decoder;
  std::size_t lineEnds = 0;
  std::size_t enters = 0;
  std::size_t otherBytes = 0;
  std::size_t otherKeys = 0;
  for (std::size_t i = 0; i < size; ++i) {
    const std::uint8_t byte = data[i];
    const bool pairedLineFeed = byte == '\n' && i > 0 && data[i - 1] == '\r';
    if ((byte == '\r' || byte == '\n') && !pairedLineFeed) ++lineEnds;
    if (byte != '\r' && byte != '\n' && byte != 20) ++otherBytes;
    if (auto key = decoder.feed(byte)) {
      checkEvent(*key);
      if (key->code == 13 && (byte == '\r' || byte == '\n')) {
        ++enters;
      } else {
        check(key->isCharacter() ? key->code == byte : (byte == 0 && key->is(KeyCode::nullKey)));
        ++otherKeys;
      }
    }
  }
  check(enters == lineEnds);
  check(otherKeys == otherBytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzTerminalDecoder(data, size);
  fuzzStreamDecoder(data, size);
  return 0;
}
