#pragma once
// The serial seam: one open serial port with its background reception and
// transmission. The printer line (printer_line.hpp) applies the time-outs and
// failure numbers; a port only moves bytes and reports what it sees.
// Implementations: termios on a host device (termios_port.hpp) and, for
// tests, an in-memory line (tests/support/memory_line.hpp).

#include <cstddef>
#include <cstdint>
#include <memory>

#include "console/clock.hpp"
#include "printer/ports/line_buffers.hpp"

namespace pagewerk {

class SerialPort {
 public:
  virtual ~SerialPort() = default;

  // Shared with the background: buffers, records, modem lines.
  virtual LineBuffers& buffers() = 0;
  // Bytes handed to the device that have not left it yet (the kernel's
  // output queue), so that the program stays at most 512 bytes ahead.
  virtual std::size_t heldByDevice() = 0;
  // Bytes were queued for sending: the background should look.
  virtual void sendingQueued() = 0;
  // Returns when something on the line may have changed since the buffers'
  // change count was `seen` (taken before the caller looked at the line), at
  // the deadline of the session clock, or after a short slice, whichever
  // comes first; the caller checks its condition again (and the break key)
  // on every return.
  virtual void waitForChange(std::uint64_t seen, TimePoint deadline) = 0;
  // Stops the background work and releases the device. Idempotent.
  virtual void close() = 0;
};

// Opens the first serial port: line settings applied, input discarded, both
// buffers empty, background started, Data Terminal Ready and Request To Send
// raised. Raises 68 when there is no such port.
class SerialPortFactory {
 public:
  virtual ~SerialPortFactory() = default;
  virtual std::unique_ptr<SerialPort> openFirstSerialPort() = 0;
};

}  // namespace pagewerk
