#include "console/answers/number_answer.hpp"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

namespace pagewerk {

namespace {

using Outcome = IntegerAnswer::Outcome;

// Far beyond any 16-bit value, yet small enough that nothing overflows while
// digits keep coming.
constexpr long long hugeMagnitude = 1'000'000'000;
constexpr int exponentLimit = 100'000;

// What the number stands for before the range is checked.
struct Number {
  bool negative = false;
  bool integral = true;        // the exact value has no fraction
  long long magnitude = 0;     // rounded half to even; capped at hugeMagnitude
};

class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}
  bool atEnd() const { return at_ == text_.size(); }
  char peek() const { return atEnd() ? '\0' : text_[at_]; }
  char upperPeek() const { return static_cast<char>(std::toupper(static_cast<unsigned char>(peek()))); }
  void skip() { ++at_; }
  std::size_t position() const { return at_; }
  void rewind(std::size_t to) { at_ = to; }
  bool take(char upper) {
    if (upperPeek() != upper) return false;
    skip();
    return true;
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

// An optional + or -; true for a minus.
bool takeSign(Scanner& in) {
  if (in.take('-')) return true;
  in.take('+');
  return false;
}

int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (upper >= 'A' && upper <= 'F') return upper - 'A' + 10;
  return 99;
}

// &H, &O or & and their digits; nothing when no digit follows.
std::optional<Number> scanRadixNumber(Scanner& in) {
  in.skip();  // '&'
  int radix = 8;
  if (in.take('H')) {
    radix = 16;
  } else {
    in.take('O');
  }
  Number number;
  bool anyDigit = false;
  while (digitValue(in.peek()) < radix) {
    number.magnitude = std::min(hugeMagnitude, number.magnitude * radix + digitValue(in.peek()));
    anyDigit = true;
    in.skip();
  }
  if (!anyDigit) return std::nullopt;
  return number;
}

// The exponent's digits after E or D; when they are missing, the letter is
// left over for the caller to refuse.
int scanExponent(Scanner& in) {
  const auto start = in.position();
  if (!in.take('E') && !in.take('D')) return 0;
  const bool negative = takeSign(in);
  int exponent = 0;
  bool anyDigit = false;
  while (std::isdigit(static_cast<unsigned char>(in.peek()))) {
    exponent = std::min(exponentLimit, exponent * 10 + (in.peek() - '0'));
    anyDigit = true;
    in.skip();
  }
  if (!anyDigit) {
    in.rewind(start);
    return 0;
  }
  return negative ? -exponent : exponent;
}

// The value digits x 10^exponent rounded half to even, computed on the
// decimal digits themselves so that no binary fraction blurs a halfway case.
Number roundDecimal(std::string digits, long long exponent) {
  Number number;
  const auto first = digits.find_first_not_of('0');
  if (first == std::string::npos) return number;
  digits.erase(0, first);
  const auto last = digits.find_last_not_of('0');
  exponent += static_cast<long long>(digits.size() - 1 - last);
  digits.erase(last + 1);

  number.integral = exponent >= 0;
  const long long integerDigits = static_cast<long long>(digits.size()) + exponent;
  if (integerDigits > 9) {
    number.magnitude = hugeMagnitude;
    return number;
  }
  if (exponent >= 0) {
    for (char c : digits) number.magnitude = number.magnitude * 10 + (c - '0');
    for (long long i = 0; i < exponent; ++i) number.magnitude *= 10;
    return number;
  }
  // A fraction is there (trailing zeros are gone), so a 5 alone is a tie.
  const std::size_t whole = integerDigits > 0 ? static_cast<std::size_t>(integerDigits) : 0;
  for (std::size_t i = 0; i < whole; ++i) number.magnitude = number.magnitude * 10 + (digits[i] - '0');
  const int firstFraction = integerDigits >= 0 ? digits[whole] - '0' : 0;
  const bool moreAfterFirst = digits.size() > whole + 1;
  const bool up = firstFraction > 5 || (firstFraction == 5 && (moreAfterFirst || number.magnitude % 2 == 1));
  if (up) ++number.magnitude;
  return number;
}

std::optional<Number> scanDecimalNumber(Scanner& in) {
  const bool negative = takeSign(in);
  std::string digits;
  long long fractionDigits = 0;
  while (std::isdigit(static_cast<unsigned char>(in.peek()))) {
    digits += in.peek();
    in.skip();
  }
  if (in.peek() == '.') {
    in.skip();
    while (std::isdigit(static_cast<unsigned char>(in.peek()))) {
      digits += in.peek();
      ++fractionDigits;
      in.skip();
    }
  }
  if (digits.empty()) return std::nullopt;
  const int exponent = scanExponent(in);
  Number number = roundDecimal(std::move(digits), exponent - fractionDigits);
  number.negative = negative;
  return number;
}

}  // namespace

IntegerAnswer parseIntegerAnswer(std::string_view answer) {
  std::string packed;
  for (char c : answer) {
    if (c != ' ') packed += c;
  }
  if (packed.empty()) return {Outcome::accepted, 0};

  Scanner in(packed);
  const auto number = in.peek() == '&' ? scanRadixNumber(in) : scanDecimalNumber(in);
  if (!number) return {Outcome::redo, 0};
  const char mark = in.peek();
  if (mark == '%' || mark == '&' || mark == '!' || mark == '#') in.skip();
  if (!in.atEnd()) return {Outcome::redo, 0};

  const long long value = number->negative ? -number->magnitude : number->magnitude;
  const bool fits = value >= -32768 && value <= 32767;
  if (mark == '%' && !(number->integral && fits)) return {Outcome::typeMismatch, 0};
  if (mark == '&' && !number->integral) return {Outcome::typeMismatch, 0};
  if (!fits) return {Outcome::overflow, 0};
  return {Outcome::accepted, static_cast<std::int16_t>(value)};
}

}  // namespace pagewerk
