/*
 * Checks parseStringAnswer against a table of answers, each paired with the string it yields or
 * with nothing when it is refused.
 */
#include "console/answers/string_answer.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace pagewerk {
namespace {

struct Case {
  std::string answer;
  std::optional<std::string> result;  // nothing: "Redo from start"
};

const std::vector<Case> cases = {
    {"", ""},
    {"   ", ""},
    {"  abc  ", "abc"},
    {"Two Words Here ", "Two Words Here"},
    {"a,b", std::nullopt},
    {",", std::nullopt},
    {"abc,", std::nullopt},
    {"\"a,b\"", "a,b"},
    {"  \"  padded  \"  ", "  padded  "},
    {"\"\"", ""},
    {"\"open to the end ", "open to the end "},
    {"\"ab\"x", std::nullopt},
    {"\"ab\" x", std::nullopt},
    {"\"ab\",", std::nullopt},
    {"a\"b\"", "a\"b\""},
    {"MiXeD cAsE", "MiXeD cAsE"},
};

// Only quotes that open the answer count: a"b" keeps its own, an unclosed one runs to the end with
// its blanks, and text behind a closing quote is refused.
TEST(StringAnswerGrammar, EveryFormReadsAsTheTableSays) {
  for (const auto& c : cases) {
    SCOPED_TRACE("answer '" + c.answer + "'");
    EXPECT_EQ(parseStringAnswer(c.answer), c.result);
  }
}

}  // namespace
}  // namespace pagewerk
