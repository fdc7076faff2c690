#include "console/terminal/keyboard.hpp"

#include "console/failure.hpp"

namespace pagewerk {

namespace {
bool isBreakKey(const KeyEvent& key) { return key.code == 3 || key.is(KeyCode::ctrlBreak); }
}  // namespace

void Keyboard::checkTermination() const {
  if (terminal_.terminationRequested()) raiseEnding(Failure::Kind::signal);
}

bool Keyboard::inputEnded() const { return !queue_.empty() && queue_.back().is(KeyCode::endOfInput); }

void Keyboard::accept(const KeyEvent& key) {
  // Keys already queued are still answers; the end counts once they are used.
  if (key.is(KeyCode::endOfInput) && inputEnded()) return;
  queue_.push_back(key);
}

KeyEvent Keyboard::nextKey() {
  checkTermination();
  if (queue_.empty()) {
    auto key = terminal_.readKey(std::nullopt);
    checkTermination();
    if (key) accept(*key);
  }
  if (queue_.empty()) raiseEnding(Failure::Kind::endOfInput);
  KeyEvent key = queue_.front();
  if (key.is(KeyCode::endOfInput)) raiseEnding(Failure::Kind::endOfInput);
  queue_.pop_front();
  return key;
}

bool Keyboard::waitForNewKey(std::optional<TimePoint> deadline) {
  // What the terminal or the redirected input already holds was typed before
  // the wait began: it is type-ahead, so that a scripted run waits as long as
  // a person who types each key when it is asked for.
  takeDelivered();
  for (;;) {
    checkTermination();
    if (inputEnded()) {
      // Scripted input is over: no key will come, so only the timer can end the wait.
      if (deadline) clock_.sleepUntil(*deadline);
      return false;
    }
    auto key = terminal_.readKey(deadline);
    checkTermination();
    if (!key) return false;
    accept(*key);
    if (!key->is(KeyCode::endOfInput)) return true;
  }
}

void Keyboard::takeDelivered() {
  for (;;) {
    if (inputEnded()) break;
    auto key = terminal_.readKey(clock_.now());
    if (!key) break;
    accept(*key);
  }
}

void Keyboard::pollForBreak() {
  checkTermination();
  takeDelivered();
  for (const auto& key : queue_) {
    if (isBreakKey(key)) {
      queue_.clear();
      raiseBreak();
    }
  }
}

void Keyboard::raiseBreak(RaisedAt where) {
  breakTaken_ = true;
  raiseEnding(Failure::Kind::breakKey, where);
}

void Keyboard::discardTypeAhead() {
  // Keys the terminal has delivered but nobody has read yet were typed ahead too.
  takeDelivered();
  const bool ended = inputEnded();
  queue_.clear();
  if (ended) queue_.push_back(KeyEvent::special(KeyCode::endOfInput));
}

}  // namespace pagewerk
