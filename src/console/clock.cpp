#include "console/clock.hpp"

#include <thread>

namespace pagewerk {

void SteadyClock::sleepUntil(TimePoint deadline) { std::this_thread::sleep_until(deadline); }

}  // namespace pagewerk
