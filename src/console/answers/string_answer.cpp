#include "console/answers/string_answer.hpp"

namespace pagewerk {

std::optional<std::string> parseStringAnswer(std::string_view answer) {
  const auto start = answer.find_first_not_of(' ');
  if (start == std::string_view::npos) return std::string();
  answer.remove_prefix(start);

  if (answer.front() == '"') {
    answer.remove_prefix(1);
    const auto close = answer.find('"');
    if (close == std::string_view::npos) return std::string(answer);  // open to the end of the line
    const auto rest = answer.substr(close + 1);
    if (rest.find_first_not_of(' ') != std::string_view::npos) return std::nullopt;
    return std::string(answer.substr(0, close));
  }

  // A comma would start a second field, and only one is asked for.
  if (answer.find(',') != std::string_view::npos) return std::nullopt;
  const auto last = answer.find_last_not_of(' ');
  return std::string(answer.substr(0, last + 1));
}

}  // namespace pagewerk
