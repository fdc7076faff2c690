#pragma once
// Keyboard answers: prompts, the line editor, the integer and string answer
// grammars with their "Redo from start".

#include <cstdint>
#include <string>
#include <string_view>

namespace pagewerk {

class Session;

std::int16_t inputInteger(Session& session, std::string_view prompt, bool questionMark);
std::string inputString(Session& session, std::string_view prompt, bool questionMark);
std::string readLine(Session& session, std::string_view prompt);

}  // namespace pagewerk
