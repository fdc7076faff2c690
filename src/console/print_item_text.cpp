/*
 * Turns numbers and character codes into strings; a number gets a sign place and a trailing space,
 * so 5 becomes " 5 " and -5 becomes "-5 ".
 */
#include "console/print_item_text.hpp"

#include "console/failure.hpp"

namespace pagewerk {

std::string numberItemText(std::int16_t value) {
  std::string text;
  const int wide = value;
  text += wide < 0 ? '-' : ' ';
  // Negated as int, -32768 gives 32768, which std::int16_t could not hold.
  text += std::to_string(wide < 0 ? -wide : wide);
  text += ' ';
  return text;
}

std::string repeatChar(int count, int code) {
  if (count < 0) raiseFailure(failure::illegalFunctionCall);
  // Code 321 wraps to 65, 'A', where charString would raise a failure.
  return std::string(static_cast<std::size_t>(count), static_cast<char>(code & 0xFF));
}

std::string charString(int code) {
  if (code < 0 || code > 255) raiseFailure(failure::illegalFunctionCall);
  return std::string(1, static_cast<char>(code));
}

}  // namespace pagewerk
