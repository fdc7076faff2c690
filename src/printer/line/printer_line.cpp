#include "printer/line/printer_line.hpp"

#include <algorithm>
#include <optional>

#include "console/failure.hpp"
#include "console/session.hpp"

namespace pagewerk {

namespace {

// A port whose background failed is reported by that failure's number;
// one that went away otherwise by `usual`.
std::int16_t goneWith(const LineBuffers& buffers, std::int16_t usual) {
  const std::int16_t failed = buffers.backgroundFailure();
  return failed != 0 ? failed : usual;
}

}  // namespace

PrinterLine::PrinterLine(Session& session, std::unique_ptr<SerialPort> port)
    : session_(session), port_(std::move(port)) {}

PrinterLine::~PrinterLine() {
  if (port_) port_->close();
}

std::size_t PrinterLine::unsentBytes() { return port_->buffers().queuedCount() + port_->heldByDevice(); }

void PrinterLine::waitOnLine(std::uint64_t seen, TimePoint deadline) {
  session_.keyboard.pollForBreak();
  port_->waitForChange(seen, deadline);
}

TimePoint PrinterLine::giveUpAt(TimePoint start, TimePoint limit) const {
  if (!session_.keyboard.breakTaken()) return limit;
  return std::min(limit, start + breakWait);
}

void PrinterLine::sendByte(char byte) {
  LineBuffers& buffers = port_->buffers();
  // One clock for both ways of being stuck: the modem lines off, or a line
  // that takes nothing while the program is a full buffer ahead. Either way
  // the byte waits at most lineStopWait since the line last moved.
  const TimePoint start = session_.clock.now();
  TimePoint stuckSince = start;
  std::size_t unsentBefore = unsentBytes();
  bool wasOn = buffers.modemLines().bothOn();
  for (;;) {
    const std::uint64_t seen = buffers.changeCount();
    // A peer that closed the connection cannot come back on it: no 60 s wait.
    if (buffers.connectionLost()) raiseFailure(goneWith(buffers, failure::deviceTimeout));
    const bool on = buffers.modemLines().bothOn();
    if (on && !wasOn) stuckSince = session_.clock.now();
    wasOn = on;
    if (on) {
      if (buffers.queueByte(byte, port_->heldByDevice())) {
        ++handedOver_;
        port_->sendingQueued();
        return;
      }
      const std::size_t unsent = unsentBytes();
      if (unsent < unsentBefore) stuckSince = session_.clock.now();
      unsentBefore = unsent;
    }
    const TimePoint deadline = giveUpAt(start, stuckSince + lineStopWait);
    if (session_.clock.now() >= deadline) {
      timedOut_ = true;
      raiseFailure(failure::deviceTimeout);
    }
    waitOnLine(seen, deadline);
  }
}

void PrinterLine::write(std::string_view bytes) {
  for (char byte : bytes) sendByte(byte);
}

void PrinterLine::writeLineEnd() { sendByte('\r'); }

std::string PrinterLine::readTextLine() { raiseFailure(failure::badFileMode); }

bool PrinterLine::atEnd() { return port_->buffers().pendingBytes() == 0; }

int PrinterLine::pendingBytes() { return port_->buffers().pendingBytes(); }

std::string PrinterLine::readBytes(int count) {
  const TimePoint start = session_.clock.now();
  std::string bytes;
  while (static_cast<int>(bytes.size()) < count) {
    const std::uint64_t seen = port_->buffers().changeCount();
    char byte = 0;
    switch (port_->buffers().takeByte(byte)) {
      case ReceiveOutcome::byte: bytes += byte; continue;
      case ReceiveOutcome::receiveError: raiseFailure(failure::deviceIoError);
      case ReceiveOutcome::lost: raiseFailure(failure::bufferOverflow);
      case ReceiveOutcome::nothing: break;
    }
    // Nothing will ever come from a device that went away.
    if (port_->buffers().vanished()) raiseFailure(goneWith(port_->buffers(), failure::deviceIoError));
    const TimePoint now = session_.clock.now();
    const TimePoint deadline = giveUpAt(start, now + lineStopWait);
    if (now >= deadline) raiseFailure(failure::deviceTimeout);
    waitOnLine(seen, deadline);
  }
  return bytes;
}

void PrinterLine::drain() {
  LineBuffers& buffers = port_->buffers();
  const TimePoint start = session_.clock.now();
  TimePoint stuckSince = start;
  std::size_t unsentBefore = unsentBytes();
  while (unsentBefore > 0) {
    const std::uint64_t seen = buffers.changeCount();
    // Nothing will ever leave through a device that went away, nor through a
    // line that has just been given up after a whole stop: waiting out
    // another stop would only hold the program after the job has failed.
    if (buffers.vanished() || timedOut_ || abandoned_) {
      buffers.dropQueued();
      return;
    }
    waitOnLine(seen, giveUpAt(start, stuckSince + lineStopWait));
    const std::size_t unsent = unsentBytes();
    if (unsent < unsentBefore) stuckSince = session_.clock.now();
    unsentBefore = unsent;
    if (unsent > 0 && session_.clock.now() >= giveUpAt(start, stuckSince + lineStopWait)) {
      // A stop this long, or the break key's moment: what is still queued is
      // dropped, the close goes on.
      buffers.dropQueued();
      return;
    }
  }
}

void PrinterLine::abandonQueued(std::string_view lastBytes) noexcept {
  abandoned_ = true;
  try {
    LineBuffers& buffers = port_->buffers();
    buffers.dropQueued();
    // A line that has just stood still for a whole stop, or a peer that
    // closed the connection, takes nothing more: no second wait.
    if (timedOut_ || buffers.connectionLost()) return;
    const TimePoint start = session_.clock.now();
    TimePoint stillSince = start;
    std::size_t unsentBefore = unsentBytes();
    std::size_t next = 0;
    for (;;) {
      const std::uint64_t seen = buffers.changeCount();
      if (buffers.vanished()) break;
      while (next < lastBytes.size() && buffers.queueByte(lastBytes[next], port_->heldByDevice())) {
        ++next;
        ++handedOver_;
        port_->sendingQueued();
      }
      const std::size_t unsent = unsentBytes();
      if (next == lastBytes.size() && unsent == 0) return;
      if (unsent < unsentBefore) stillSince = session_.clock.now();
      unsentBefore = unsent;
      const TimePoint deadline = giveUpAt(start, stillSince + abandonWait);
      if (session_.clock.now() >= deadline) break;
      port_->waitForChange(seen, deadline);
    }
    buffers.dropQueued();
  } catch (...) {
    // Ending the job is a courtesy to the printer on the way out: whatever
    // stops it leaves the way out as it was.
  }
}

void PrinterLine::close() {
  if (!port_) return;
  // The port is released also when the break key ends the drain.
  struct Release {
    std::unique_ptr<SerialPort>& port;
    ~Release() {
      port->close();
      port.reset();
    }
  } release{port_};
  drain();
}

}  // namespace pagewerk
