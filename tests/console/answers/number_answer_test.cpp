/*
 * Checks parseIntegerAnswer against one table that pairs an answer's text with a 16-bit value or
 * with the reason for its refusal. A single loop walks the table, so a new form of number needs
 * just one more row.
 */
#include "console/answers/number_answer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pagewerk {
namespace {

using Outcome = IntegerAnswer::Outcome;

struct Case {
  std::string answer;
  Outcome outcome;
  // Left at 0 in the rows of refused answers, where the test does not look at it.
  std::int16_t value = 0;
};

// The refusals differ in what is wrong: overflow is a well-formed number outside -32768 to 32767,
// typeMismatch one that its own type mark does not admit (2.5% or 32768%), and redo is text that
// does not read as a number.
constexpr Outcome ok = Outcome::accepted;
constexpr Outcome overflow = Outcome::overflow;
constexpr Outcome mismatch = Outcome::typeMismatch;
constexpr Outcome redo = Outcome::redo;

// Every form of the grammar in one table: answer -> value or refusal.
const std::vector<Case> cases = {
    // empty and blanks
    {"", ok, 0},
    {"   ", ok, 0},
    {" 7 ", ok, 7},
    {"1 2", ok, 12},
    {" - 1 2 . 5 ", ok, -12},
    // signs and plain digits
    {"5", ok, 5},
    {"+5", ok, 5},
    {"-5", ok, -5},
    {"-0", ok, 0},
    {"007", ok, 7},
    {"32767", ok, 32767},
    {"-32768", ok, -32768},
    {"32768", overflow},
    {"-32769", overflow},
    {"99999999999999999999", overflow},
    // fractions, rounded half to even
    {"2.5", ok, 2},
    {"3.5", ok, 4},
    {"-2.5", ok, -2},
    {"-3.5", ok, -4},
    {"2.51", ok, 3},
    {"2.4999999", ok, 2},
    {"0.5", ok, 0},
    {".5", ok, 0},
    {".51", ok, 1},
    {"5.", ok, 5},
    {"1.50000000000000000000001", ok, 2},
    {"0.0000000000000000000001", ok, 0},
    {"32767.4", ok, 32767},
    {"32767.5", overflow},
    {"-32768.5", ok, -32768},
    {"-32768.51", overflow},
    // exponents with E or D, either case
    {"1E3", ok, 1000},
    {"1e3", ok, 1000},
    {"1D3", ok, 1000},
    {"1d+3", ok, 1000},
    {"25E-1", ok, 2},
    {"35e-1", ok, 4},
    {"1.5E1", ok, 15},
    {"1E-400", ok, 0},
    {"1E5", overflow},
    {"1E400", overflow},
    {"1 E 2", ok, 100},
    {"1E", redo},
    {"1E+", redo},
    {"E5", redo},
    // hexadecimal and octal
    {"&H1F", ok, 31},
    {"&h1f", ok, 31},
    {"&H7FFF", ok, 32767},
    {"&H8000", overflow},
    {"&HFFFFFFFFFFFF", overflow},
    {"&O17", ok, 15},
    {"&o17", ok, 15},
    {"&17", ok, 15},
    {"&77777", ok, 32767},
    {"&100000", overflow},
    {"&H", redo},
    {"&", redo},
    {"&O", redo},
    {"&8", redo},
    {"&HG", redo},
    {"-&H1", redo},
    // type marks
    {"5%", ok, 5},
    {"5&", ok, 5},
    {"5!", ok, 5},
    {"5#", ok, 5},
    {"2.5!", ok, 2},
    {"2.5#", ok, 2},
    {"5 %", ok, 5},
    {"2.0%", ok, 2},
    {"2.5%", mismatch},
    {"32768%", mismatch},
    {"1E5%", mismatch},
    {"2.5&", mismatch},
    {"40000&", overflow},
    {"&H1F%", ok, 31},
    {"&H1F&", ok, 31},
    {"5%%", redo},
    {"%", redo},
    {"5&5", redo},
    // anything else left over
    {"abc", redo},
    {"12abc", redo},
    {"5,6", redo},
    {"+", redo},
    {"-", redo},
    {".", redo},
    {"1.2.3", redo},
    {"--5", redo},
    {"\x01", redo},
    {"99999999999abc", redo},
};

TEST(IntegerAnswerGrammar, EveryFormReadsAsTheTableSays) {
  for (const auto& c : cases) {
    SCOPED_TRACE("answer '" + c.answer + "'");
    const IntegerAnswer got = parseIntegerAnswer(c.answer);
    EXPECT_EQ(got.outcome, c.outcome);
    if (c.outcome == ok) {
      EXPECT_EQ(got.value, c.value);
    }
  }
}

}  // namespace
}  // namespace pagewerk
