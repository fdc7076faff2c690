#include "support/test_pty.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>

namespace pagewerk::testing {

TestPty::TestPty() {
  master_ = posix_openpt(O_RDWR | O_NOCTTY);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
  slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
  setSize(80, 25);
}

TestPty::~TestPty() {
  if (slave_ >= 0) close(slave_);
  if (master_ >= 0) close(master_);
}

void TestPty::setSize(int columns, int rows) const {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  ioctl(slave_, TIOCSWINSZ, &size);
}

termios TestPty::mode() const {
  termios now{};
  tcgetattr(slave_, &now);
  return now;
}

void TestPty::send(std::string_view bytes) const {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = write(master_, bytes.data() + done, bytes.size() - done);
    if (written <= 0) return;
    done += static_cast<std::size_t>(written);
  }
}

std::string TestPty::received(std::chrono::milliseconds quiet) const {
  std::string out;
  pollfd ready{master_, POLLIN, 0};
  while (poll(&ready, 1, static_cast<int>(quiet.count())) == 1) {
    char buffer[4096];
    const ssize_t got = read(master_, buffer, sizeof buffer);
    if (got <= 0) break;
    out.append(buffer, static_cast<std::size_t>(got));
  }
  return out;
}

}  // namespace pagewerk::testing
