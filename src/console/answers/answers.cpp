/*
 * Asks a question as a loop of prompt, edited line and parse; a refused line leaves its messages
 * on the screen and the prompt is written again. The integer and string questions return only once
 * the parser accepts a line, while the whole-line question returns its text unparsed.
 */
#include "console/answers/answers.hpp"

#include "console/answers/answer_reading.hpp"
#include "console/answers/number_answer.hpp"
#include "console/session.hpp"
#include "console/answers/string_answer.hpp"

namespace pagewerk {

namespace {

// What a refused answer leaves on the screen before the prompt comes again:
// the conversion failure's text when there is one, then "Redo from start".
void refuseAnswer(Session& session, std::string_view failureText = {}) {
  if (!failureText.empty()) {
    session.screen.lineEnd();
    session.screen.writeChars(failureText);
  }
  session.screen.lineEnd();
  session.screen.writeChars("Redo from start");
  session.screen.lineEnd();
  session.present();
}

}  // namespace

std::int16_t inputInteger(Session& session, std::string_view prompt, bool questionMark) {
  using Outcome = IntegerAnswer::Outcome;
  for (;;) {
    writePrompt(session, prompt, questionMark);
    // 2.5 is accepted as 2, 40000 is an overflow, and 40000% a type mismatch because of its mark.
    const IntegerAnswer answer = parseIntegerAnswer(readAnswerLine(session));
    switch (answer.outcome) {
      case Outcome::accepted: return answer.value;
      case Outcome::overflow: refuseAnswer(session, "Overflow"); break;
      case Outcome::typeMismatch: refuseAnswer(session, "Type mismatch"); break;
      case Outcome::redo: refuseAnswer(session); break;
    }
  }
}

std::string inputString(Session& session, std::string_view prompt, bool questionMark) {
  for (;;) {
    writePrompt(session, prompt, questionMark);
    // Tests whether there is an answer, not whether it has characters, so Enter alone returns an
    // empty string.
    if (auto answer = parseStringAnswer(readAnswerLine(session))) return *answer;
    refuseAnswer(session);
  }
}

std::string readLine(Session& session, std::string_view prompt) {
  writePrompt(session, prompt, false);
  return readAnswerLine(session);
}

}  // namespace pagewerk
