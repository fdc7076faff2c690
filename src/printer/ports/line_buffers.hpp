#pragma once
// The state that the program and the background work of the printer line
// share: the receive and transmit buffers of 512 bytes each, the loss and
// receive-error records, and the last known modem lines. Every single step on
// it (append a byte, take a byte, read a count, test and clear a record) holds
// the lock for its duration, so neither side ever sees a half-updated count.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>

#include "console/clock.hpp"
#include "console/failure.hpp"

namespace pagewerk {

struct ModemLines {
  bool clearToSend = false;
  bool dataSetReady = false;
  bool bothOn() const { return clearToSend && dataSetReady; }
};

enum class ReceiveOutcome { byte, nothing, receiveError, lost };

class LineBuffers {
 public:
  static constexpr std::size_t capacity = 512;

  // Back to the state of a line just opened: empty buffers, clear records.
  void reset(ModemLines lines);

  // The program's side.
  int pendingBytes() const;
  // Checks the records before each byte: a receive error clears both and
  // wins over a loss; a loss clears itself.
  ReceiveOutcome takeByte(char& byte);
  // Appends one byte unless the program is already capacity bytes ahead of
  // the line, counting heldByDevice (bytes handed on but not yet sent).
  bool queueByte(char byte, std::size_t heldByDevice);
  std::size_t queuedCount() const;
  void dropQueued();
  ModemLines modemLines() const;
  bool vanished() const;
  // Gone for good: the far end of a network connection closed or reset it,
  // or it could not be reached at all.
  bool connectionLost() const;
  // What an open that was still waiting for the device ends with then.
  std::int16_t openFailure() const;

  // The background's side.
  void received(std::string_view bytes);
  void noteReceiveError();
  std::string peekQueued(std::size_t most) const;
  void consumeQueued(std::size_t count);
  void setModemLines(ModemLines lines);
  // The device went away (read or write failed, hang-up): from now on it
  // counts as Data Set Ready off, so every wait ends by its time-out.
  void markVanished();
  // The connection closed, was reset or refused, or the name did not
  // resolve: the device went away and cannot come back on it, so nothing
  // waits for it (vanished as well). openFailure: 24 (not there yet) unless
  // it is no device at all (68).
  void markConnectionLost(std::int16_t openFailure = failure::deviceTimeout);
  // The background itself failed (out of memory, say): nothing moves bytes
  // any more, so the port is gone as a lost connection is, and the program
  // reports `number` as it would a failure of its own.
  void markBackgroundFailed(std::int16_t number);
  // That number, 0 while the background runs or ended well.
  std::int16_t backgroundFailure() const;
  // The device said it cannot carry the line as set up (a device server
  // whose port runs at another speed): the line counts as not there (24 at
  // open), and `why` is the one line that says so.
  void markSetUpRefused(std::string why);
  // That line; empty when no set-up was refused.
  std::string setUpRefusal() const;

  // Every change on either side counts one up. A waiter takes the count
  // before it looks at the state and hands it to waitForChange, which
  // returns at once when a change came in between (a wake-up that went to
  // nobody), else at the next change, or at `until` (real time).
  std::uint64_t changeCount() const;
  void waitForChange(std::uint64_t seen, std::chrono::steady_clock::time_point until);
  void notifyChange();

 private:
  // Runs `step` under the lock; when it reports a change (returns true), the
  // waiters are woken after the lock is released.
  template <typename Step>
  bool change(Step step) {
    {
      std::lock_guard lock(mutex_);
      if (!step()) return false;
      ++changes_;
    }
    changed_.notify_all();
    return true;
  }

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::uint64_t changes_ = 0;
  std::deque<char> received_;
  std::deque<char> queued_;
  bool receiveError_ = false;
  bool lost_ = false;
  bool vanished_ = false;
  bool connectionLost_ = false;
  std::int16_t openFailure_ = failure::deviceTimeout;
  std::int16_t backgroundFailure_ = 0;
  std::string setUpRefusal_;
  ModemLines lines_;
};

}  // namespace pagewerk
