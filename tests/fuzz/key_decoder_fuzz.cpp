// The key decoders with arbitrary input: nothing crashes; every event is a
// character or a known key; every Esc byte fed comes out exactly once, as Esc
// or as Alt with a letter; no Esc stays held once its window has passed; the
// stream decoder gives one Enter per line end (a CR LF pair counts once) and
// one key for every other byte but Ctrl-T.

#include <cstdint>
#include <cstdlib>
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
    const int c = key.detail;
    check((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'));
  }
}

void fuzzTerminalDecoder(const std::uint8_t* data, std::size_t size) {
  // Codes ncurses might have made up for the modified keys, chosen by the input.
  const ModifiedKeyCodes modified{0x200 + (size > 0 ? data[0] : 0), 0x201, 0x300, 0, -1};
  KeyDecoder decoder(modified);
  TimePoint now{};
  int escapesFed = 0;
  int escapesOut = 0;
  auto take = [&](const std::vector<KeyEvent>& keys) {
    for (const auto& key : keys) {
      checkEvent(key);
      if (key.code == 27 || key.is(KeyCode::alt)) ++escapesOut;
    }
  };
  // Records of four bytes: kind, two bytes of value, milliseconds since the last.
  for (std::size_t at = 0; at + 4 <= size; at += 4) {
    const bool isKeyCode = data[at] & 1;
    const int value = data[at + 1] | (data[at + 2] << 8);
    now += Milliseconds(data[at + 3] % 64);
    take(decoder.expire(now));
    const HostInput input = isKeyCode ? HostInput::keyCode(value) : HostInput::character(static_cast<char32_t>(value));
    if (!isKeyCode && value == 27) ++escapesFed;
    take(decoder.feed(input, now));
    check(decoder.expiry().has_value() == (escapesFed != escapesOut));
  }
  now += KeyDecoder::altWindow;
  take(decoder.expire(now));
  check(!decoder.expiry().has_value());
  check(escapesFed == escapesOut);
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
