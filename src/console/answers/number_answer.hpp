#pragma once
// The grammar of an integer answer, as a pure function of the typed text:
// blanks anywhere, a signed decimal with fraction and E/D exponent, &H hex,
// &O or & octal, one trailing type mark, rounding half to even.

#include <cstdint>
#include <string_view>

namespace pagewerk {

struct IntegerAnswer {
  enum class Outcome {
    accepted,      // value holds the answer
    overflow,      // "Overflow": the rounded value lies outside -32768..32767
    typeMismatch,  // "Type mismatch": a % or & mark that the number does not fit
    redo,          // anything else left over: "Redo from start" alone
  };
  Outcome outcome = Outcome::redo;
  std::int16_t value = 0;

  bool operator==(const IntegerAnswer&) const = default;
};

IntegerAnswer parseIntegerAnswer(std::string_view answer);

}  // namespace pagewerk
