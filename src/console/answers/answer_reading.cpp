#include "console/answers/answer_reading.hpp"

#include "console/answers/answer_echo.hpp"
#include "console/failure.hpp"
#include "console/answers/line_editor.hpp"
#include "console/session.hpp"

namespace pagewerk {

namespace {

// The echo redraws parts of the answer as it is edited, which a transcript of
// redirected output cannot take back; so the transcript is kept away from the
// screen while the answer is typed and then hears the answer once, as the
// screen shows it, on every way out (Enter, break, end of input).
class TranscriptPause {
 public:
  TranscriptPause(ScreenModel& screen, const LineEditor& editor)
      : screen_(screen), editor_(editor), listener_(screen.listener()) {
    screen_.setListener(nullptr);
  }
  ~TranscriptPause() {
    screen_.setListener(listener_);
    if (!listener_) return;
    try {
      for (char c : editor_.text()) listener_->characterWritten(static_cast<std::uint8_t>(c));
    } catch (...) {
      // The transcript is a copy of the screen; losing part of it loses nothing.
    }
  }
  TranscriptPause(const TranscriptPause&) = delete;
  TranscriptPause& operator=(const TranscriptPause&) = delete;

 private:
  ScreenModel& screen_;
  const LineEditor& editor_;
  ScreenListener* listener_;
};

}  // namespace

void writePrompt(Session& session, std::string_view prompt, bool questionMark) {
  session.screen.writeChars(prompt);
  if (questionMark) session.screen.writeChars("? ");
  session.present();
}

std::string readAnswerLine(Session& session) {
  LineEditor editor;
  {
    TranscriptPause quiet(session.screen, editor);
    AnswerEcho echo(session.screen);
    for (;;) {
      const auto outcome = editor.apply(session.keyboard.nextKey());
      if (outcome == LineEditor::Outcome::finished) break;
      if (outcome == LineEditor::Outcome::stop) session.keyboard.raiseBreak();
      if (outcome == LineEditor::Outcome::bell) {
        session.screen.ringBell();
      } else {
        echo.show(editor.text(), editor.position());
      }
      session.present();
    }
  }
  // From the row where the edit position stands, as Enter left it.
  session.screen.lineEnd();
  session.present();
  return editor.text();
}

}  // namespace pagewerk
