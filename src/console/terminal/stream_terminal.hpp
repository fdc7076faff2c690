#pragma once
// The terminal when standard input or output is not a tty. Input bytes are
// the keys (StreamKeyDecoder); nothing is drawn, and every character the
// screen is given goes out as UTF-8, every line end as one '\n'. Cursor
// moves, clears and the bell leave no trace in that output.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "console/terminal/key_decoder.hpp"
#include "console/terminal/signal_watch.hpp"
#include "console/terminal/terminal.hpp"

namespace pagewerk {

struct StreamEnds {
  int input = 0;   // where the keys come from
  int output = 1;  // where the screen's characters go
  bool inputRedirected = true;
  bool outputRedirected = true;
};

class StreamTerminal final : public Terminal, private ScreenListener {
 public:
  // The watch may be empty (tests); then no signal ends a wait.
  StreamTerminal(StreamEnds ends, std::unique_ptr<SignalWatch> signals);
  ~StreamTerminal() override;
  StreamTerminal(const StreamTerminal&) = delete;
  StreamTerminal& operator=(const StreamTerminal&) = delete;

  void present(const ScreenModel& screen) override;
  std::optional<KeyEvent> readKey(std::optional<TimePoint> deadline) override;
  bool inputRedirected() const override { return ends_.inputRedirected; }
  bool outputRedirected() const override { return ends_.outputRedirected; }
  ScreenListener* transcript() override { return this; }
  bool terminationRequested() const override { return signals_ && signals_->terminationRequested(); }
  SignalWatch* signalWatch() const override { return signals_.get(); }

 private:
  void characterWritten(std::uint8_t code) override;
  void lineEnded() override;
  void flush();
  // A signal took the output away from a write that could not go on.
  bool abandoned() const;
  // Reads what has arrived (waiting until the deadline for it); false when
  // the deadline passed with nothing read.
  bool fill(std::optional<TimePoint> deadline);

  StreamEnds ends_;
  std::unique_ptr<SignalWatch> signals_;
  StreamKeyDecoder decoder_;
  std::deque<KeyEvent> pending_;
  std::string unwritten_;
  bool inputEnded_ = false;
};

}  // namespace pagewerk
