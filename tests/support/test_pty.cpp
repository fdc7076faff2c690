/*
 * Opens a pseudo-terminal pair and plays the far end on the master. The constructor does not
 * throw: when a step fails it leaves the slave's path empty, which ok() reports, so a test should
 * ask ok() first. Sending and receiving both use the master, and receiving ends by silence, by
 * count or when the far side is gone.
 */
#include "support/test_pty.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

namespace pagewerk::testing {

TestPty::TestPty(Slave slave) {
  master_ = posix_openpt(O_RDWR | O_NOCTTY);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
  const char* name = ptsname(master_);
  if (name == nullptr) return;
  slavePath_ = name;
  if (slave == Slave::openedByName) return;
  slave_ = open(name, O_RDWR | O_NOCTTY);
  if (slave_ < 0) {
    // An empty path makes ok() false although the master is open.
    slavePath_.clear();
    return;
  }
  setSize(80, 25);
}

TestPty::~TestPty() {
  if (slave_ >= 0) close(slave_);
  closeMaster();
}

void TestPty::closeMaster() {
  if (master_ >= 0) close(master_);
  // Keeps the destructor from closing the same descriptor number again.
  master_ = -1;
}

void TestPty::setSize(int columns, int rows) const {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  ioctl(slave_, TIOCSWINSZ, &size);
}

termios TestPty::mode() const {
  termios now{};
  // A master reads its slave's mode, also while the slave is not held here.
  tcgetattr(slave_ >= 0 ? slave_ : master_, &now);
  return now;
}

void TestPty::send(std::string_view bytes) const {
  std::size_t done = 0;
  // A write may take only part of the bytes, so the rest is offered again.
  while (done < bytes.size()) {
    const ssize_t written = write(master_, bytes.data() + done, bytes.size() - done);
    if (written <= 0) {
      ADD_FAILURE() << "the pseudo-terminal took " << done << " of " << bytes.size() << " bytes";
      return;
    }
    done += static_cast<std::size_t>(written);
  }
}

std::string TestPty::received(std::chrono::milliseconds quiet) const {
  // The count is out of reach, so only silence or a failed read ends this.
  return receive(std::numeric_limits<std::size_t>::max(), static_cast<int>(quiet.count()));
}

std::string TestPty::receive(std::size_t count, int quietMs) const {
  std::string bytes;
  while (bytes.size() < count) {
    pollfd ready{master_, POLLIN, 0};
    // The pause starts anew for each piece, so the whole call can last much longer than quietMs.
    if (poll(&ready, 1, quietMs) <= 0) break;
    char buffer[4096];
    const ssize_t got = read(master_, buffer, sizeof buffer);
    if (got <= 0) break;
    // A read is not cut to the count: asked for 10 bytes, the result may hold more.
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  return bytes;
}

}  // namespace pagewerk::testing
