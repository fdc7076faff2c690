/*
 * Holds the state that the program's side of a serial line and the background that moves its bytes
 * share, under one mutex. Received bytes go in through received() and come out one at a time
 * through takeByte(); bytes to send go in through queueByte(), are copied by peekQueued() and
 * leave with consumeQueued(). Modem lines, losses and failures are kept beside them as flags and
 * numbers. Writers go through change(), whose function returns whether anything changed, and
 * waitForChange() sleeps until the change count moves.
 */
#include "printer/ports/line_buffers.hpp"

#include <algorithm>
#include <utility>

namespace pagewerk {

void LineBuffers::reset(ModemLines lines) {
  change([&] {
    received_.clear();
    queued_.clear();
    receiveError_ = lost_ = vanished_ = connectionLost_ = false;
    openFailure_ = failure::deviceTimeout;
    backgroundFailure_ = 0;
    setUpRefusal_.clear();
    lines_ = lines;
    return true;
  });
}

int LineBuffers::pendingBytes() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(received_.size());
}

// Pending errors are told before buffered bytes, each once, and byte is written only for the
// outcome byte. A receive error clears the loss mark too, so both together give one report.
ReceiveOutcome LineBuffers::takeByte(char& byte) {
  std::lock_guard lock(mutex_);
  if (receiveError_) {
    receiveError_ = lost_ = false;
    return ReceiveOutcome::receiveError;
  }
  if (lost_) {
    lost_ = false;
    return ReceiveOutcome::lost;
  }
  if (received_.empty()) return ReceiveOutcome::nothing;
  byte = received_.front();
  received_.pop_front();
  return ReceiveOutcome::byte;
}

bool LineBuffers::queueByte(char byte, std::size_t heldByDevice) {
  return change([&] {
    // Bytes the device still holds count against capacity: with 10 held, the queue refuses from
    // capacity - 10 bytes on.
    if (queued_.size() + heldByDevice >= capacity) return false;
    queued_.push_back(byte);
    return true;
  });
}

std::size_t LineBuffers::queuedCount() const {
  std::lock_guard lock(mutex_);
  return queued_.size();
}

void LineBuffers::dropQueued() {
  change([&] {
    if (queued_.empty()) return false;
    queued_.clear();
    return true;
  });
}

ModemLines LineBuffers::modemLines() const {
  std::lock_guard lock(mutex_);
  // A vanished port shows Data Set Ready off whatever was last set, while Clear To Send keeps its
  // last value.
  if (vanished_) return {lines_.clearToSend, false};
  return lines_;
}

bool LineBuffers::vanished() const {
  std::lock_guard lock(mutex_);
  return vanished_;
}

bool LineBuffers::connectionLost() const {
  std::lock_guard lock(mutex_);
  return connectionLost_;
}

std::int16_t LineBuffers::openFailure() const {
  std::lock_guard lock(mutex_);
  return openFailure_;
}

void LineBuffers::received(std::string_view bytes) {
  if (bytes.empty()) return;
  change([&] {
    for (char byte : bytes) {
      if (received_.size() >= capacity) {
        // When full, the older bytes stay and the new ones are dropped; any number dropped makes
        // one loss report.
        lost_ = true;
        continue;
      }
      received_.push_back(byte);
    }
    return true;
  });
}

void LineBuffers::noteReceiveError() {
  change([&] {
    receiveError_ = true;
    return true;
  });
}

std::string LineBuffers::peekQueued(std::size_t most) const {
  std::lock_guard lock(mutex_);
  const std::size_t count = std::min(most, queued_.size());
  return std::string(queued_.begin(), queued_.begin() + static_cast<std::ptrdiff_t>(count));
}

void LineBuffers::consumeQueued(std::size_t count) {
  change([&] {
    // dropQueued() may have run since the peek: after peeking 100 and a drop, consuming 100
    // removes 0.
    count = std::min(count, queued_.size());
    queued_.erase(queued_.begin(), queued_.begin() + static_cast<std::ptrdiff_t>(count));
    return true;
  });
}

void LineBuffers::setModemLines(ModemLines lines) {
  change([&] {
    if (lines.clearToSend == lines_.clearToSend && lines.dataSetReady == lines_.dataSetReady) return false;
    lines_ = lines;
    return true;
  });
}

void LineBuffers::markVanished() {
  // Only the first call counts as a change.
  change([&] { return !std::exchange(vanished_, true); });
}

void LineBuffers::markConnectionLost(std::int16_t openFailure) {
  change([&] {
    vanished_ = true;
    openFailure_ = openFailure;
    return !std::exchange(connectionLost_, true);
  });
}

void LineBuffers::markBackgroundFailed(std::int16_t number) {
  change([&] {
    vanished_ = connectionLost_ = true;
    openFailure_ = backgroundFailure_ = number;
    return true;
  });
}

std::int16_t LineBuffers::backgroundFailure() const {
  std::lock_guard lock(mutex_);
  return backgroundFailure_;
}

void LineBuffers::markSetUpRefused(std::string why) {
  change([&] {
    vanished_ = connectionLost_ = true;
    openFailure_ = failure::deviceTimeout;
    setUpRefusal_ = std::move(why);
    return true;
  });
}

std::string LineBuffers::setUpRefusal() const {
  std::lock_guard lock(mutex_);
  return setUpRefusal_;
}

std::uint64_t LineBuffers::changeCount() const {
  std::lock_guard lock(mutex_);
  return changes_;
}

void LineBuffers::waitForChange(std::uint64_t seen, std::chrono::steady_clock::time_point until) {
  std::unique_lock lock(mutex_);
  // Take seen from changeCount() before looking at the state: a change made in between then ends
  // the wait at once.
  changed_.wait_until(lock, until, [&] { return changes_ != seen; });
}

void LineBuffers::notifyChange() {
  change([] { return true; });
}

}  // namespace pagewerk
