#pragma once
// A clock that only moves when told to (or when the program sleeps on it).

#include "console/clock.hpp"

namespace pagewerk::testing {

class FakeClock final : public Clock {
 public:
  TimePoint now() override { return now_; }
  void sleepUntil(TimePoint deadline) override {
    if (deadline > now_) now_ = deadline;
  }
  void advance(Milliseconds step) { now_ += step; }
  // Milliseconds since the clock was made.
  long long elapsedMs() const {
    return std::chrono::duration_cast<Milliseconds>(now_ - TimePoint{}).count();
  }

 private:
  TimePoint now_{};
};

}  // namespace pagewerk::testing
