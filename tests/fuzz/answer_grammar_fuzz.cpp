// The answer grammars and the line editor with arbitrary input: nothing
// crashes; blanks never change what an integer answer reads as; an answer of
// digits alone reads as its value or "Overflow"; a plain decimal with a
// fraction rounds half to even as integer arithmetic on its digits says; a
// string answer is a piece of what was typed; the editor never holds more
// than 255 characters or loses its edit position.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/terminal/key.hpp"
#include "console/answers/line_editor.hpp"
#include "console/answers/number_answer.hpp"
#include "console/answers/string_answer.hpp"

namespace {

using namespace pagewerk;
using Outcome = IntegerAnswer::Outcome;

void check(bool condition) {
  if (!condition) std::abort();
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string withoutBlanks(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c != ' ') out += c;
  }
  return out;
}

void checkDigitsAlone(std::string_view answer, const IntegerAnswer& got) {
  const std::string packed = withoutBlanks(answer);
  if (packed.empty()) return;
  for (char c : packed) {
    if (!isDigit(c)) return;
  }
  long long value = 0;
  for (char c : packed) value = std::min(100000LL, value * 10 + (c - '0'));
  if (value <= 32767) {
    check(got.outcome == Outcome::accepted && got.value == value);
  } else {
    check(got.outcome == Outcome::overflow);
  }
}

// [-]digits.digits with few enough digits for exact integer arithmetic.
void checkPlainFraction(std::string_view answer, const IntegerAnswer& got) {
  const std::string packed = withoutBlanks(answer);
  std::size_t at = 0;
  const bool negative = !packed.empty() && packed[0] == '-';
  if (negative) ++at;
  const auto point = packed.find('.', at);
  if (point == std::string::npos || point == at || point + 1 == packed.size()) return;
  if (packed.size() - at > 16) return;
  long long whole = 0;
  for (std::size_t i = at; i < point; ++i) {
    if (!isDigit(packed[i])) return;
    whole = whole * 10 + (packed[i] - '0');
  }
  long long fraction = 0;
  long long scale = 1;
  for (std::size_t i = point + 1; i < packed.size(); ++i) {
    if (!isDigit(packed[i])) return;
    fraction = fraction * 10 + (packed[i] - '0');
    scale *= 10;
  }
  long long rounded = whole;
  if (2 * fraction > scale || (2 * fraction == scale && whole % 2 == 1)) ++rounded;
  const long long value = negative ? -rounded : rounded;
  if (value >= -32768 && value <= 32767) {
    check(got.outcome == Outcome::accepted && got.value == value);
  } else {
    check(got.outcome == Outcome::overflow);
  }
}

void checkIntegerAnswer(std::string_view answer) {
  const IntegerAnswer got = parseIntegerAnswer(answer);
  if (got.outcome != Outcome::accepted) check(got.value == 0);
  check(got.value >= -32768 && got.value <= 32767);
  // Blanks are ignored wherever they stand.
  const std::string spaced = " " + std::string(answer.substr(0, answer.size() / 2)) + "  " +
                             std::string(answer.substr(answer.size() / 2)) + " ";
  check(parseIntegerAnswer(spaced) == got);
  checkDigitsAlone(answer, got);
  checkPlainFraction(answer, got);
}

void checkStringAnswer(std::string_view answer) {
  const auto got = parseStringAnswer(answer);
  if (!got) return;
  check(answer.find(*got) != std::string_view::npos);
  const auto start = answer.find_first_not_of(' ');
  const bool quoted = start != std::string_view::npos && answer[start] == '"';
  if (!quoted) {
    check(got->find(',') == std::string::npos);
    check(got->empty() || (got->front() != ' ' && got->back() != ' '));
  }
}

// Bytes as keys: below 0xF0 a character, from 0xF0 on one of the special keys.
void checkLineEditor(std::string_view keys) {
  LineEditor editor;
  for (char byte : keys) {
    const auto b = static_cast<std::uint8_t>(byte);
    const KeyEvent key = b < 0xF0 ? KeyEvent::character(b)
                                  : KeyEvent::special(static_cast<KeyCode>(256 + (b - 0xF0)));
    const auto before = editor.text();
    const auto outcome = editor.apply(key);
    check(editor.text().size() <= LineEditor::maxLength);
    check(editor.position() <= editor.text().size());
    if (outcome == LineEditor::Outcome::bell || outcome == LineEditor::Outcome::stop) {
      check(editor.text() == before);
    }
    for (char c : editor.text()) {
      const auto code = static_cast<std::uint8_t>(c);
      check(code != 9 && code != 10 && code != 13);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  checkIntegerAnswer(input);
  checkStringAnswer(input);
  checkLineEditor(input);
  return 0;
}
