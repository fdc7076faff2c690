#pragma once
// A pseudo-terminal for tests that need a real terminal or a real serial
// device in-process. The program's side is the slave: either held open here
// and handed to the code under test as a descriptor (a terminal), or left
// closed for the code under test to open by its name, as it would a serial
// device. The test plays the other end on the master.

#include <termios.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace pagewerk::testing {

class TestPty {
 public:
  enum class Slave { held, openedByName };

  // 80x25 when held, in the pseudo-terminal's default (cooked) mode.
  explicit TestPty(Slave slave = Slave::held);
  ~TestPty();
  TestPty(const TestPty&) = delete;
  TestPty& operator=(const TestPty&) = delete;

  int slave() const { return slave_; }
  const std::string& slavePath() const { return slavePath_; }
  bool ok() const { return master_ >= 0 && !slavePath_.empty(); }
  // The user's side, for a test that must decide itself when (or whether) to read.
  int master() const { return master_; }

  void setSize(int columns, int rows) const;
  termios mode() const;
  // Bytes as a key press or a printer sends them.
  void send(std::string_view bytes) const;
  // Everything the program side has written, until it stays quiet for the pause.
  std::string received(std::chrono::milliseconds quiet = std::chrono::milliseconds(50)) const;
  // What the program side wrote, until `count` bytes have come or it stays
  // quiet for quietMs.
  std::string receive(std::size_t count, int quietMs = 2000) const;
  // The far end goes away, as a device that is unplugged.
  void closeMaster();

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string slavePath_;
};

}  // namespace pagewerk::testing
