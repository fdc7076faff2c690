#pragma once
// An in-memory terminal for tests: keys are scripted, each with the moment it
// arrives on the fake clock; the screen is read back as 25 rows of text.

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "console/terminal/key.hpp"
#include "console/terminal/terminal.hpp"
#include "support/fake_clock.hpp"

namespace pagewerk::testing {

class TestTerminal final : public Terminal {
 public:
  explicit TestTerminal(FakeClock& clock) : clock_(clock) {}

  // Keys that arrive at once (or at the given moment, in ms on the fake clock).
  void type(std::string_view text);  // each byte a character key; '\n' is Enter (13)
  void press(KeyEvent key);
  void pressAt(long long atMs, KeyEvent key);
  void typeAt(long long atMs, std::string_view text);
  // With no keys left, readKey reports the end of input (as scripted stdin does).
  // Without this, running out of keys is a test error (it reports end of input too).

  void present(const ScreenModel& screen) override;
  std::optional<KeyEvent> readKey(std::optional<TimePoint> deadline) override;
  bool inputRedirected() const override { return inputRedirected_; }
  bool outputRedirected() const override { return outputRedirected_; }
  bool terminationRequested() const override { return terminationRequested_; }

  void setRedirected(bool input, bool output) {
    inputRedirected_ = input;
    outputRedirected_ = output;
  }
  void requestTermination() { terminationRequested_ = true; }

  // The screen as last presented: 25 rows of 80 bytes, trailing blanks cut.
  std::vector<std::string> rows() const;
  std::string row(int number) const;  // 1-based, trailing blanks cut
  // All non-empty rows joined with '\n' (handy in failure messages).
  std::string text() const;
  unsigned bells() const { return bells_; }
  std::size_t keysLeft() const { return keys_.size(); }
  int presentCount() const { return presents_; }

 private:
  struct Scripted {
    long long atMs;
    KeyEvent key;
  };
  FakeClock& clock_;
  std::deque<Scripted> keys_;
  std::vector<std::string> lastRows_ = std::vector<std::string>(25, std::string(80, ' '));
  unsigned bells_ = 0;
  int presents_ = 0;
  bool inputRedirected_ = false;
  bool outputRedirected_ = false;
  bool terminationRequested_ = false;
};

}  // namespace pagewerk::testing
