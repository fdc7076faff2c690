#pragma once
// Paces one direction of the line at its speed: a serial line carries about
// one byte per ten bits (start bit, 8 data bits, stop bit).

#include <algorithm>
#include <chrono>

namespace virtual_printer {

class LinePacer {
 public:
  using Clock = std::chrono::steady_clock;

  explicit LinePacer(int bitsPerSecond)
      : bytesPerSecond_(std::max(1.0, bitsPerSecond / 10.0)),
        // At most 10 ms worth at once, and always at least one byte.
        burst_(std::max(1.0, bytesPerSecond_ / 100.0)),
        tokens_(burst_),
        last_(Clock::now()) {}

  // Bytes that may move now.
  long allowance() {
    refill();
    return static_cast<long>(tokens_);
  }
  void spend(long bytes) { tokens_ -= static_cast<double>(bytes); }
  // Milliseconds until the next byte may move (0 when one may now).
  int msUntilNext() {
    refill();
    if (tokens_ >= 1.0) return 0;
    return std::max(1, static_cast<int>((1.0 - tokens_) * 1000.0 / bytesPerSecond_ + 0.999));
  }

 private:
  void refill() {
    const auto now = Clock::now();
    const double seconds = std::chrono::duration<double>(now - last_).count();
    last_ = now;
    tokens_ = std::min(burst_, tokens_ + seconds * bytesPerSecond_);
  }

  double bytesPerSecond_;
  double burst_;
  double tokens_;
  Clock::time_point last_;
};

}  // namespace virtual_printer
