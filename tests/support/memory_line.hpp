#pragma once
// An in-memory serial line for tests: the test drives its modem lines,
// received bytes, receive errors and timing (on the fake clock); the program
// side sees it through the same seam as a real port. Events scheduled with
// the *At functions happen when the fake clock reaches their moment, also in
// the middle of the program's waits.

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "printer/ports/serial_port.hpp"
#include "support/fake_clock.hpp"

namespace pagewerk::testing {

class MemoryLine final : public SerialPortFactory {
 public:
  explicit MemoryLine(FakeClock& clock) : clock_(clock) {}

  // Driving the line. Without an *At, the change happens now.
  void setPresent(bool present) { present_ = present; }  // no port: 68 at open
  void failOpenWith(std::optional<std::int16_t> number) { openFailure_ = number; }
  void setModemLines(bool clearToSend, bool dataSetReady);
  void receive(std::string_view bytes);
  void receiveError();
  void vanish();
  // false: the line takes nothing more (a printer that stopped reading).
  void setTaking(bool taking);
  void at(long long ms, std::function<void(MemoryLine&)> event);
  void modemLinesAt(long long ms, bool clearToSend, bool dataSetReady);
  void receiveAt(long long ms, std::string bytes);

  // Looking at it.
  const std::string& sent();  // every byte that left, over all opens
  std::size_t queued();       // waiting in the transmit buffer
  int openCount() const { return opens_; }
  bool isOpen() const { return open_; }
  bool lastOpenRaisedDtrRts() const { return dtrRts_; }

  std::unique_ptr<SerialPort> openFirstSerialPort() override;

 private:
  friend class MemoryPort;
  void catchUp();  // due events, then transmission
  void waitForChange(TimePoint deadline);
  void closedByPort();

  FakeClock& clock_;
  LineBuffers buffers_;
  ModemLines lines_{true, true};
  bool present_ = true;
  std::optional<std::int16_t> openFailure_;
  bool taking_ = true;
  bool open_ = false;
  bool dtrRts_ = false;
  int opens_ = 0;
  std::string sent_;
  std::multimap<long long, std::function<void(MemoryLine&)>> events_;
};

}  // namespace pagewerk::testing
