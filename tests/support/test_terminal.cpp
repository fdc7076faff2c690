/*
 * Plays scripted keys against the fake clock and keeps a copy of the last screen presented. Keys
 * wait in a queue ordered by time; readKey either hands out the first one or lets the deadline
 * pass, moving the clock instead of really waiting.
 */
#include "support/test_terminal.hpp"

namespace pagewerk::testing {

namespace {
// Puts a deadline on the same scale as the keys' atMs.
long long msOf(TimePoint t) { return std::chrono::duration_cast<Milliseconds>(t - TimePoint{}).count(); }
std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}
}  // namespace

void TestTerminal::type(std::string_view text) { typeAt(clock_.elapsedMs(), text); }

void TestTerminal::press(KeyEvent key) { pressAt(clock_.elapsedMs(), key); }

void TestTerminal::pressAt(long long atMs, KeyEvent key) {
  // Times never run backwards in the queue: a key for 50 ms put after one for 100 ms arrives at
  // 100.
  if (!keys_.empty() && keys_.back().atMs > atMs) atMs = keys_.back().atMs;
  keys_.push_back({atMs, key});
}

void TestTerminal::typeAt(long long atMs, std::string_view text) {
  for (char c : text) {
    pressAt(atMs, KeyEvent::character(c == '\n' ? 13 : static_cast<std::uint8_t>(c)));
  }
}

void TestTerminal::present(const ScreenModel& screen) {
  ++presents_;
  bells_ = screen.bellCount();
  for (int r = 1; r <= ScreenModel::rows; ++r) lastRows_[r - 1] = screen.rowText(r);
}

std::optional<KeyEvent> TestTerminal::readKey(std::optional<TimePoint> deadline) {
  if (keys_.empty()) {
    if (deadline) {
      clock_.sleepUntil(*deadline);
      return std::nullopt;
    }
    return KeyEvent::special(KeyCode::endOfInput);
  }
  const Scripted next = keys_.front();
  // The key stays queued for a later call; one due exactly at the deadline is still delivered.
  if (deadline && next.atMs > msOf(*deadline)) {
    clock_.sleepUntil(*deadline);
    return std::nullopt;
  }
  // A key whose time has passed is handed out without moving the clock.
  if (next.atMs > clock_.elapsedMs()) clock_.advance(Milliseconds(next.atMs - clock_.elapsedMs()));
  keys_.pop_front();
  return next.key;
}

std::vector<std::string> TestTerminal::rows() const {
  std::vector<std::string> out;
  for (const auto& r : lastRows_) out.push_back(trimmed(r));
  return out;
}

// at() throws for a number outside 1 to 25.
std::string TestTerminal::row(int number) const { return trimmed(lastRows_.at(number - 1)); }

std::string TestTerminal::text() const {
  std::string out;
  for (const auto& r : rows()) {
    if (r.empty()) continue;
    out += r;
    out += '\n';
  }
  return out;
}

}  // namespace pagewerk::testing
