#pragma once
// A pseudo-terminal for tests that need a real terminal in-process: the
// program's side is `slave` (what the code under test is given), the test
// plays the user's terminal on `master`.

#include <termios.h>

#include <chrono>
#include <string>
#include <string_view>

namespace pagewerk::testing {

class TestPty {
 public:
  TestPty();  // 80x25, in the pseudo-terminal's default (cooked) mode
  ~TestPty();
  TestPty(const TestPty&) = delete;
  TestPty& operator=(const TestPty&) = delete;

  int slave() const { return slave_; }
  bool ok() const { return master_ >= 0 && slave_ >= 0; }

  void setSize(int columns, int rows) const;
  termios mode() const;
  // Bytes as a key press sends them.
  void send(std::string_view bytes) const;
  // Everything the program side has written, until it stays quiet for the pause.
  std::string received(std::chrono::milliseconds quiet = std::chrono::milliseconds(50)) const;

 private:
  int master_ = -1;
  int slave_ = -1;
};

}  // namespace pagewerk::testing
