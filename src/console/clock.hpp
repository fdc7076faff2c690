#pragma once
// The clock seam: the program asks the time and waits for deadlines through it,
// so that tests can run every time-out with a fake clock and no real waiting.

#include <chrono>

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

}  // namespace pagewerk
