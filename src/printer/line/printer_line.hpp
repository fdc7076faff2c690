#pragma once
// The printer line: channel 2 on the first serial port, in random-access mode.
// Sending waits for Clear To Send and Data Set Ready (at most 60000 ms, then
// failure 24) and for room in the 512 bytes the program may run ahead of the
// line; reading checks the receive-error (57) and loss (69) records; closing
// drains what is queued and drops what a 60000 ms stop keeps back, at once
// when a send has already failed with that time-out.
// Once the break key has been taken the program is on its way out: every
// wait of the line then ends within breakWait, a send with 24 (the line is
// given up) and the close's drain by dropping what is still queued.

#include <cstdint>
#include <memory>
#include <string>

#include "console/files/channel.hpp"
#include "console/clock.hpp"
#include "printer/ports/serial_port.hpp"

namespace pagewerk {

class Session;

inline constexpr int printerChannel = 2;
inline constexpr int printerRecordLength = 512;
inline constexpr const char* printerDeviceString = "COM1:9600,N,8,1,CS60000,DS60000,OP5000";

// The time-outs of the device string: OP5000, and CS60000 / DS60000.
inline constexpr Milliseconds openWait{5000};
inline constexpr Milliseconds lineStopWait{60000};
// How long the line may still hold the program after the break key.
inline constexpr Milliseconds breakWait{1000};

class PrinterLine final : public Channel {
 public:
  PrinterLine(Session& session, std::unique_ptr<SerialPort> port);
  ~PrinterLine() override;
  PrinterLine(const PrinterLine&) = delete;
  PrinterLine& operator=(const PrinterLine&) = delete;

  ChannelMode mode() const override { return ChannelMode::randomAccess; }
  const std::string& fullPath() const override { return noPath_; }

  void write(std::string_view bytes) override;
  void writeLineEnd() override;
  std::string readTextLine() override;
  bool atEnd() override;
  std::string readBytes(int count) override;
  int pendingBytes() override;
  void close() override;

  // Every byte the program has handed to the line since it opened, and of
  // those the ones that have not left through it yet: the difference is
  // what the printer has really been given, for a progress report.
  std::uint64_t handedOver() const { return handedOver_; }
  std::size_t unsentBytes();

  // Waits until what is queued has left, as the close does (a stop of
  // lineStopWait drops the rest); the break key ends the wait.
  void drain();

  // For a job broken off on the way: what is still queued is dropped, then
  // lastBytes are sent and given until the line has stood still for
  // abandonWait (breakWait in all after the break key) to leave; what has
  // not left by then is dropped, and so is anything the close would wait
  // for. Nothing is sent on a line that has just failed a send with "Device
  // timeout" or whose connection is gone. Looks at neither the break key
  // nor the signals (one of them is usually why), and never fails.
  void abandonQueued(std::string_view lastBytes) noexcept;

 private:
  void sendByte(char byte);
  // One pass of a blocking wait: the break key, then the port until deadline.
  void waitOnLine(std::uint64_t seen, TimePoint deadline);
  // The moment a wait that began at `start` and may last `limit` must end:
  // sooner once the break key has been taken.
  TimePoint giveUpAt(TimePoint start, TimePoint limit) const;

  Session& session_;
  std::unique_ptr<SerialPort> port_;
  const std::string noPath_;
  // A send has failed with "Device timeout": the close drops what is queued.
  bool timedOut_ = false;
  std::uint64_t handedOver_ = 0;
  // abandonQueued has run: nothing more is waited for at the close.
  bool abandoned_ = false;
};

// How long the last bytes of a broken-off job wait for a line that does not
// move: as long as the open waits for the printer to answer.
inline constexpr Milliseconds abandonWait = openWait;

}  // namespace pagewerk
