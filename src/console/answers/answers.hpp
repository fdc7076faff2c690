#pragma once
// Keyboard answers and pauses: prompts, the line editor, the integer and
// string answer grammars with their "Redo from start", and pause.

#include <cstdint>
#include <string>
#include <string_view>

namespace pagewerk {

class Session;

std::int16_t inputInteger(Session& session, std::string_view prompt, bool questionMark);
std::string inputString(Session& session, std::string_view prompt, bool questionMark);
std::string readLine(Session& session, std::string_view prompt);
// Waits the given whole seconds (in 18.2 Hz ticks) or until a key is pressed;
// the key stays queued. 0 waits for a key only.
void pause(Session& session, std::int32_t seconds);

}  // namespace pagewerk
