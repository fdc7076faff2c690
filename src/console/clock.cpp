/*
 * Sleeps on the real steady clock and turns deadlines into poll() time-outs.
 */
#include "console/clock.hpp"

#include <thread>

namespace pagewerk {

void SteadyClock::sleepUntil(TimePoint deadline) { std::this_thread::sleep_until(deadline); }

int pollTimeoutUntil(std::optional<TimePoint> deadline) {
  if (!deadline) return -1;
  const auto left = *deadline - std::chrono::steady_clock::now();
  // A deadline 5 ms past would otherwise give -5, which poll() takes as for ever.
  if (left <= left.zero()) return 0;
  return static_cast<int>(std::chrono::ceil<Milliseconds>(left).count());
}

}  // namespace pagewerk
