/*
 * Simulates a serial port on the fake clock without threads. catchUp() runs the due events and
 * then moves queued bytes to sent_; the program's access to the buffers, its waits and the test's
 * looks at the output all pass through it. MemoryPort is the program's handle and keeps only a
 * reference, so the MemoryLine must outlive it.
 */
#include "support/memory_line.hpp"

#include "console/failure.hpp"

namespace pagewerk::testing {

class MemoryPort final : public SerialPort {
 public:
  explicit MemoryPort(MemoryLine& line) : line_(line) {}
  ~MemoryPort() override { close(); }
  LineBuffers& buffers() override {
    line_.catchUp();
    return line_.buffers_;
  }
  std::size_t heldByDevice() override { return 0; }
  void sendingQueued() override { line_.catchUp(); }
  // Time here moves only in the waits, so a wake-up cannot be missed.
  void waitForChange(std::uint64_t, TimePoint deadline) override { line_.waitForChange(deadline); }
  void close() override {
    // Without this guard, destroying an already closed port would mark the line closed even if it
    // had been opened again since.
    if (closed_) return;
    closed_ = true;
    line_.closedByPort();
  }

 private:
  MemoryLine& line_;
  bool closed_ = false;
};

void MemoryLine::setModemLines(bool clearToSend, bool dataSetReady) {
  lines_ = {clearToSend, dataSetReady};
  buffers_.setModemLines(lines_);
}

void MemoryLine::receive(std::string_view bytes) {
  // Bytes that arrive while no port is open are lost, not kept for the next open.
  if (open_) buffers_.received(bytes);
}

void MemoryLine::receiveError() {
  if (open_) buffers_.noteReceiveError();
}

void MemoryLine::vanish() { buffers_.markVanished(); }

void MemoryLine::setTaking(bool taking) { taking_ = taking; }

void MemoryLine::at(long long ms, std::function<void(MemoryLine&)> event) { events_.emplace(ms, std::move(event)); }

void MemoryLine::modemLinesAt(long long ms, bool clearToSend, bool dataSetReady) {
  at(ms, [=](MemoryLine& line) { line.setModemLines(clearToSend, dataSetReady); });
}

void MemoryLine::receiveAt(long long ms, std::string bytes) {
  at(ms, [bytes = std::move(bytes)](MemoryLine& line) { line.receive(bytes); });
}

const std::string& MemoryLine::sent() {
  catchUp();
  return sent_;
}

std::size_t MemoryLine::queued() {
  catchUp();
  return buffers_.queuedCount();
}

void MemoryLine::catchUp() {
  while (!events_.empty() && events_.begin()->first <= clock_.elapsedMs()) {
    // Moved out and erased before it runs, because an event may schedule others; one that is
    // already due runs in this same loop.
    auto event = std::move(events_.begin()->second);
    events_.erase(events_.begin());
    event(*this);
  }
  // Sending comes after the events, so modem lines dropped at 100 ms already hold back the bytes
  // at 100 ms.
  if (open_ && taking_ && buffers_.modemLines().bothOn()) {
    const std::string bytes = buffers_.peekQueued(LineBuffers::capacity);
    sent_ += bytes;
    buffers_.consumeQueued(bytes.size());
  }
}

void MemoryLine::waitForChange(TimePoint deadline) {
  catchUp();
  // Short slices, as on a real port, so that the waits look at the break key.
  const TimePoint slice = clock_.now() + Milliseconds(50);
  if (slice < deadline) deadline = slice;
  if (!events_.empty()) {
    // The earliest moment wins: at 100 ms, with a deadline of 500 and an event at 120, the slice
    // gives 150 and the event then 120.
    const TimePoint next = TimePoint{} + Milliseconds(events_.begin()->first);
    if (next < deadline) deadline = next;
  }
  clock_.sleepUntil(deadline);
  catchUp();
}

void MemoryLine::closedByPort() {
  open_ = false;
  dtrRts_ = false;
}

std::unique_ptr<SerialPort> MemoryLine::openFirstSerialPort() {
  catchUp();
  // Both refusals come before the count, so openCount() tells successful opens only.
  if (!present_) raiseFailure(failure::deviceUnavailable);
  if (openFailure_) raiseFailure(*openFailure_);
  ++opens_;
  open_ = true;
  dtrRts_ = true;
  buffers_.reset(lines_);
  return std::make_unique<MemoryPort>(*this);
}

}  // namespace pagewerk::testing
