#pragma once
// Hands what is queued for the printer on at the line speed, a few bytes
// ahead at most, so that the echo on the screen follows what really goes
// out and a device server never holds more than a burst of the job.

#include <chrono>
#include <cstddef>

namespace pagewerk {

// Line speed in bits per second and the bytes per second it carries
// (a start bit, 8 data bits and a stop bit per byte).
inline constexpr int lineSpeed = 9600;
inline constexpr int lineBytesPerSecond = lineSpeed / 10;

class SendPacing {
 public:
  using Clock = std::chrono::steady_clock;
  // At most this many bytes go ahead of the line speed at once.
  static constexpr std::size_t burst = 16;

  // How many bytes may be handed on now.
  std::size_t allowance(Clock::time_point now) {
    const auto lead = std::chrono::microseconds(1'000'000LL * burst / lineBytesPerSecond);
    if (clock_ < now - lead) clock_ = now - lead;
    const auto due = std::chrono::duration_cast<std::chrono::microseconds>(now - clock_).count() *
                     lineBytesPerSecond / 1'000'000;
    return due > 0 ? static_cast<std::size_t>(due) : 0;
  }
  void handedOn(std::size_t count) {
    clock_ += std::chrono::microseconds(1'000'000LL * static_cast<long long>(count) / lineBytesPerSecond);
  }
  // The line stood still (its modem lines off): no allowance is saved up.
  void stood(Clock::time_point now) { clock_ = now; }

 private:
  Clock::time_point clock_ = Clock::now();
};

}  // namespace pagewerk
