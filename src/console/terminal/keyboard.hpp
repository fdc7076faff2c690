#pragma once
// The keyboard queue: keys typed ahead wait here until an answer reads them.

#include <deque>
#include <optional>

#include "console/clock.hpp"
#include "console/failure.hpp"
#include "console/terminal/key.hpp"
#include "console/terminal/terminal.hpp"

namespace pagewerk {

class Keyboard {
 public:
  Keyboard(Terminal& terminal, Clock& clock) : terminal_(terminal), clock_(clock) {}

  // The next key: the oldest queued one, or the next from the terminal,
  // waiting as long as it takes. endOfInput and terminating signals are
  // thrown as Failure endings (scripted input ran out / signal).
  KeyEvent nextKey();

  // Waits until the deadline or until a new key arrives, whichever is first;
  // a new key is queued, not taken. Keys queued before the call, and those the
  // terminal had already delivered when it was made, do not end it.
  // Returns true when a key arrived. Without a deadline it waits for a key only.
  bool waitForNewKey(std::optional<TimePoint> deadline);

  // Takes what the terminal has already delivered into the queue without
  // waiting; throws the break ending if Ctrl-C or Ctrl-Break is among it, so
  // long waits elsewhere can be broken off. Also notices terminating signals.
  void pollForBreak();

  // Throws the break ending and remembers that it was taken: the program is
  // on its way out, and what still waits (the printer line's close) keeps it
  // there at most a moment.
  [[noreturn]] void raiseBreak(RaisedAt where = RaisedAt::current());
  bool breakTaken() const { return breakTaken_; }

  // Drops every key typed so far, those still waiting in the terminal included
  // (the end of scripted input stays).
  void discardTypeAhead();
  bool hasQueuedKeys() const { return !queue_.empty(); }
  std::size_t queuedCount() const { return queue_.size(); }

 private:
  void accept(const KeyEvent& key);
  // The end of scripted input is queued: no key will come after it.
  bool inputEnded() const;
  // Queues what the terminal has already delivered, without waiting.
  void takeDelivered();
  void checkTermination() const;

  Terminal& terminal_;
  Clock& clock_;
  std::deque<KeyEvent> queue_;
  bool breakTaken_ = false;
};

}  // namespace pagewerk
