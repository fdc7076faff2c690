#include "console/answers/pause.hpp"

#include <chrono>
#include <optional>
#include <ratio>

#include "console/session.hpp"

namespace pagewerk {

namespace {
// One tick of the PC's system timer: 65536 periods of its 1.193182 MHz
// oscillator, about 54.9 ms (18.2 ticks a second).
using Ticks = std::chrono::duration<long long, std::ratio<65536, 1193182>>;

Ticks ticksFor(std::int32_t seconds) {
  const long long s = seconds;
  return Ticks(18 * s + (s + 2) / 5);  // seconds / 5, rounded to the nearest
}
}  // namespace

// The break key stops the program wherever it waits: one typed before the
// pause, or the key that ends it, is acted on at once instead of waiting in
// the queue for the next answer while the program goes on.
void pause(Session& session, std::int32_t seconds) {
  if (seconds < 0) return;  // no time to wait
  session.present();
  session.keyboard.pollForBreak();
  std::optional<TimePoint> deadline;
  if (seconds > 0) {
    deadline = session.clock.now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(ticksFor(seconds));
  }
  if (session.keyboard.waitForNewKey(deadline)) session.keyboard.pollForBreak();
}

}  // namespace pagewerk
