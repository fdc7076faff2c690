#pragma once
// The terminal of a run without a screen or keys: a command given on the
// command line, whose standard input may be the data and whose standard
// output the result. Nothing is drawn and no byte of standard input is ever
// read as a key; a wait for a key is only a wait until its deadline (the
// printer's pauses), which a terminating signal ends at once. A key asked
// for without a deadline is the end of the input.

#include <memory>

#include "console/terminal/signal_watch.hpp"
#include "console/terminal/terminal.hpp"

namespace pagewerk {

class HeadlessTerminal final : public Terminal {
 public:
  // The watch may be empty (tests); then no signal ends a wait.
  explicit HeadlessTerminal(std::unique_ptr<SignalWatch> signals) : signals_(std::move(signals)) {}

  void present(const ScreenModel&) override {}
  std::optional<KeyEvent> readKey(std::optional<TimePoint> deadline) override;
  bool inputRedirected() const override { return true; }
  bool outputRedirected() const override { return true; }
  bool terminationRequested() const override { return signals_ && signals_->terminationRequested(); }
  SignalWatch* signalWatch() const override { return signals_.get(); }

  // The terminating signal that has arrived, 0 while none has.
  int terminationSignal() const { return signals_ ? signals_->terminationSignal() : 0; }
  // The watch's wake-up descriptor (readable once a signal came), -1 without one.
  int wakeFd() const { return signals_ ? signals_->wakeFd() : -1; }

 private:
  std::unique_ptr<SignalWatch> signals_;
};

}  // namespace pagewerk
