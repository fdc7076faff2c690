#pragma once
// Reading one answer line from the keyboard through the line editor, with
// its echo; shared by the integer, string and whole-line answers.

#include <string>
#include <string_view>

namespace pagewerk {

class Session;

// Writes the prompt at the cursor, character by character (no item placement).
void writePrompt(Session& session, std::string_view prompt, bool questionMark);

// Reads keys until Enter and performs the line end after it. Ctrl-C or
// Ctrl-Break stops the program with the break ending.
std::string readAnswerLine(Session& session);

}  // namespace pagewerk
