#pragma once
// The clock seam: the program asks the time and waits for deadlines through it,
// so that tests can run every time-out with a fake clock and no real waiting.

#include <chrono>
#include <optional>

namespace pagewerk {

using Milliseconds = std::chrono::milliseconds;
using TimePoint = std::chrono::steady_clock::time_point;

class Clock {
 public:
  virtual ~Clock() = default;
  virtual TimePoint now() = 0;
  // Sleeps until the deadline has passed (a fake clock simply moves to it).
  virtual void sleepUntil(TimePoint deadline) = 0;
};

class SteadyClock final : public Clock {
 public:
  TimePoint now() override { return std::chrono::steady_clock::now(); }
  void sleepUntil(TimePoint deadline) override;
};

// The time left until a deadline on the steady clock, as poll() takes it:
// whole milliseconds rounded up, so that a wait never ends just before its
// moment and spins; 0 once it has passed, -1 (for ever) without a deadline.
int pollTimeoutUntil(std::optional<TimePoint> deadline);

}  // namespace pagewerk
