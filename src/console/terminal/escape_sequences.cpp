#include "console/terminal/escape_sequences.hpp"

#include <array>
#include <charconv>
#include <optional>

namespace pagewerk {

namespace {

KeyEvent special(KeyCode code, int detail = 0) { return KeyEvent::special(code, detail); }
KeyEvent function(int number) { return special(KeyCode::function, number); }

// The Ctrl form of a key, where the line editor has one.
KeyEvent withControl(KeyEvent key) {
  if (key.is(KeyCode::left)) return special(KeyCode::ctrlLeft);
  if (key.is(KeyCode::right)) return special(KeyCode::ctrlRight);
  if (key.is(KeyCode::home)) return special(KeyCode::ctrlHome);
  if (key.is(KeyCode::end)) return special(KeyCode::ctrlEnd);
  if (key.is(KeyCode::pageDown)) return special(KeyCode::ctrlPageDown);
  return key;
}

// The keys of the "number ~" form (VT220, xterm, the Linux console, rxvt).
std::optional<KeyEvent> tildeKey(int number) {
  switch (number) {
    case 1:
    case 7: return special(KeyCode::home);
    case 2: return special(KeyCode::insert);
    case 3: return special(KeyCode::del);
    case 4:
    case 8: return special(KeyCode::end);
    case 5: return special(KeyCode::pageUp);
    case 6: return special(KeyCode::pageDown);
    default: break;
  }
  // F1 to F12, with the gaps the VT220 left between the groups.
  constexpr std::array<int, 12> functionNumbers = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 23, 24};
  for (std::size_t i = 0; i < functionNumbers.size(); ++i) {
    if (functionNumbers[i] == number) return function(static_cast<int>(i) + 1);
  }
  return std::nullopt;
}

// The keys named by a final letter alone (xterm's cursor keys in both modes,
// its Home and End, F1 to F4, rxvt's Shift and Ctrl arrows).
std::optional<KeyEvent> letterKey(char final) {
  switch (final) {
    case 'A':
    case 'a': return special(KeyCode::up);
    case 'B':
    case 'b': return special(KeyCode::down);
    case 'C':
    case 'c': return special(KeyCode::right);
    case 'D':
    case 'd': return special(KeyCode::left);
    case 'H': return special(KeyCode::home);
    case 'F': return special(KeyCode::end);
    case 'P': return function(1);
    case 'Q': return function(2);
    case 'R': return function(3);
    case 'S': return function(4);
    default: return std::nullopt;
  }
}

struct Parameters {
  int first = 1;     // the key number of the "~" form
  int modifier = 1;  // xterm's: 1 plus Shift 1, Alt 2, Ctrl 4, Meta 8
  bool valid = true;
};

// Decimal numbers separated by ';'; anything else (a private marker, an
// intermediate byte, a third number) makes a sequence no key is known by.
Parameters parametersOf(std::string_view text) {
  Parameters parameters;
  int index = 0;
  while (!text.empty()) {
    const std::size_t end = text.find(';');
    const std::string_view field = text.substr(0, end);
    int value = 0;
    if (!field.empty()) {
      const auto [stop, error] = std::from_chars(field.data(), field.data() + field.size(), value);
      if (error != std::errc() || stop != field.data() + field.size()) parameters.valid = false;
    }
    if (index == 0 && !field.empty()) parameters.first = value;
    if (index == 1 && !field.empty()) parameters.modifier = value;
    if (index > 1) parameters.valid = false;
    ++index;
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return parameters;
}

KeyEvent modified(KeyEvent key, int modifier) { return modifier > 1 && ((modifier - 1) & 4) ? withControl(key) : key; }

// SS3 with the VT100 keypad in application mode: Enter and the keypad's characters.
std::optional<KeyEvent> keypadKey(char final) {
  constexpr std::string_view keypad = "*+,-./0123456789";  // Esc O j to Esc O y
  if (final == 'M') return KeyEvent::character(13);
  if (final >= 'j' && final <= 'y') return KeyEvent::character(static_cast<std::uint8_t>(keypad[static_cast<std::size_t>(final - 'j')]));
  return std::nullopt;
}

}  // namespace

KeyEvent escapeSequenceKey(std::string_view afterEscape) {
  const KeyEvent unknown = special(KeyCode::other);
  if (afterEscape.size() < 2) return unknown;
  const char final = afterEscape.back();
  if (afterEscape.starts_with("[[")) {
    // The Linux console's F1 to F5.
    return afterEscape.size() == 3 && final >= 'A' && final <= 'E' ? function(final - 'A' + 1) : unknown;
  }
  const std::string_view parameterText = afterEscape.substr(1, afterEscape.size() - 2);
  const Parameters parameters = parametersOf(parameterText);
  if (!parameters.valid) return unknown;
  // "[1;5D" or "[5D", "O5D": the second number is the modifier, or the first alone (older xterms).
  const int letterModifier = parameterText.find(';') != std::string_view::npos ? parameters.modifier : parameters.first;
  if (afterEscape.front() == 'O') {
    if (parameterText.empty()) {
      if (auto key = keypadKey(final)) return *key;
      // rxvt's Ctrl with an arrow.
      if (final >= 'a' && final <= 'd') return withControl(*letterKey(final));
    }
    if (auto key = letterKey(final); key && final < 'a') return modified(*key, letterModifier);
    return unknown;
  }
  if (final == '~' || final == '^') {
    // rxvt marks Ctrl with '^' in place of '~'.
    const auto key = tildeKey(parameters.first);
    if (!key) return unknown;
    return final == '^' ? withControl(*key) : modified(*key, parameters.modifier);
  }
  if (auto key = letterKey(final)) return modified(*key, letterModifier);
  return unknown;
}

}  // namespace pagewerk
