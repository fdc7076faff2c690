#pragma once
// The grammar of a one-field string answer, as a pure function of the typed
// text: leading blanks skipped, an optional quoted form, a comma refused.

#include <optional>
#include <string>
#include <string_view>

namespace pagewerk {

// The string the answer stands for, or nothing when it must be typed again.
std::optional<std::string> parseStringAnswer(std::string_view answer);

}  // namespace pagewerk
