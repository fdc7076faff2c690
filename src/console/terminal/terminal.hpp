#pragma once
// The terminal seam: draws the screen model on the host, delivers key events,
// and says whether standard input or output is redirected. The real ones are
// the ncurses terminal and the plain-stream terminal; tests use an in-memory one.

#include <optional>

#include "console/clock.hpp"
#include "console/terminal/key.hpp"
#include "console/screen/screen_model.hpp"

namespace pagewerk {

class SignalWatch;

class Terminal {
 public:
  virtual ~Terminal() = default;

  // Brings the host display up to date with the model (only what changed);
  // sounds the bell for every bell the model rang since the last call.
  virtual void present(const ScreenModel& screen) = 0;

  // The next key event, waiting for it until the deadline (for ever without one).
  // Returns nothing when the deadline passed first. At the end of scripted input
  // it returns KeyCode::endOfInput, and keeps returning it.
  virtual std::optional<KeyEvent> readKey(std::optional<TimePoint> deadline) = 0;

  virtual bool inputRedirected() const = 0;
  virtual bool outputRedirected() const = 0;

  // Where the screen's characters go as they are written, when standard output
  // is not a terminal; nothing otherwise.
  virtual ScreenListener* transcript() { return nullptr; }

  // A terminating signal (SIGINT, SIGTERM, SIGHUP or any other that ends a
  // process without a core, listed in signal_watch.hpp) has arrived: the
  // program should end through its normal way out at the next chance.
  virtual bool terminationRequested() const { return false; }

  // The signal watch behind the terminal, nothing for the tests' terminals
  // that have none: a wait on a host descriptor watches its wake-up pipe, and
  // what a crash must undo is recorded with it.
  virtual SignalWatch* signalWatch() const { return nullptr; }
};

}  // namespace pagewerk
