#include "printer/ports/termios_port.hpp"

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <utility>

#include "console/failure.hpp"
#include "printer/ports/port_background.hpp"
#include "printer/ports/send_pacing.hpp"

namespace pagewerk {

namespace {

using RealClock = std::chrono::steady_clock;

// How often the background looks at the modem lines and the error counters
// when nothing else wakes it.
constexpr Milliseconds modemPollInterval{20};

struct ReceiveErrorCounts {
  int frame = 0, overrun = 0, brk = 0, bufOverrun = 0;
  bool operator==(const ReceiveErrorCounts&) const = default;
};

std::int16_t openFailureNumber(int error) {
  switch (error) {
    // No device can be there: none by that name, or a name the host cannot
    // even look up (too long, or links in a loop).
    case ENOENT:
    case ENXIO:
    case ENODEV:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return failure::deviceUnavailable;
    case EACCES:
    case EPERM:
    case EBUSY: return failure::permissionDenied;
    case EMFILE:
    case ENFILE: return failure::tooManyFiles;
    default: return failure::deviceIoError;
  }
}

// Raw 9600 8N1; breaks and bytes with framing or parity errors are dropped
// by the kernel (they are counted, which is how the receive-error record is
// kept); hardware handshake where the device has modem lines.
termios printerLineSettings(termios settings, bool hardwareHandshake) {
  cfmakeraw(&settings);
  settings.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK | ISTRIP | PARMRK);
  settings.c_iflag |= IGNBRK | IGNPAR;
  settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
  settings.c_cflag |= CS8 | CLOCAL | CREAD;
  if (hardwareHandshake) settings.c_cflag |= CRTSCTS;
  // With VMIN 0 an empty read returns 0 like a hang-up; with 1 it reports
  // EAGAIN (the descriptor does not block), so 0 keeps meaning the end.
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  cfsetispeed(&settings, B9600);
  cfsetospeed(&settings, B9600);
  return settings;
}

bool settingsHeld(const termios& wanted, const termios& actual) {
  const tcflag_t cflagMask = CSIZE | PARENB | CSTOPB | CREAD | CLOCAL | CRTSCTS;
  const tcflag_t lflagMask = ICANON | ECHO | ISIG | IEXTEN;
  const tcflag_t iflagMask = IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | IGNBRK | IGNPAR;
  return (wanted.c_cflag & cflagMask) == (actual.c_cflag & cflagMask) &&
         (wanted.c_lflag & lflagMask) == (actual.c_lflag & lflagMask) &&
         (wanted.c_iflag & iflagMask) == (actual.c_iflag & iflagMask) &&
         (actual.c_oflag & OPOST) == 0 && cfgetispeed(&actual) == B9600 && cfgetospeed(&actual) == B9600;
}

class TermiosPort final : public SerialPort {
 public:
  TermiosPort(const std::string& path, const std::string& activeConsoleList);
  ~TermiosPort() override { close(); }

  LineBuffers& buffers() override { return buffers_; }
  std::size_t heldByDevice() override;
  void sendingQueued() override { background_.wake(); }
  void waitForChange(std::uint64_t seen, TimePoint deadline) override;
  void close() override;

 private:
  void run();
  std::optional<ModemLines> readModemLines();
  std::optional<ReceiveErrorCounts> readErrorCounts();
  bool receive();
  void send(SendPacing& pacing);

  LineBuffers buffers_;
  FileDescriptor device_;
  bool modemLinesReadable_ = false;
  std::optional<ReceiveErrorCounts> errorCounts_;
  PortBackground background_;
};

TermiosPort::TermiosPort(const std::string& path, const std::string& activeConsoleList) {
  const int fd = openUnlessSystemConsole(path, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK, activeConsoleList);
  if (fd < 0) raiseFailure(openFailureNumber(errno));
  device_.reset(fd);
  if (!::isatty(fd)) raiseFailure(failure::deviceUnavailable);
  // Exclusive: nobody else may open the device while the job runs (TIOCEXCL)
  // and a second program that asks first (flock) is refused.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) raiseFailure(failure::permissionDenied);
  ::ioctl(fd, TIOCEXCL);

  modemLinesReadable_ = readModemLines().has_value();
  termios current{};
  if (::tcgetattr(fd, &current) != 0) raiseFailure(failure::deviceIoError);
  const termios wanted = printerLineSettings(current, modemLinesReadable_);
  termios actual{};
  if (::tcsetattr(fd, TCSANOW, &wanted) != 0 || ::tcgetattr(fd, &actual) != 0 || !settingsHeld(wanted, actual)) {
    raiseFailure(failure::deviceIoError);
  }
  ::tcflush(fd, TCIOFLUSH);

  if (modemLinesReadable_) {
    const int raise = TIOCM_DTR | TIOCM_RTS;
    ::ioctl(fd, TIOCMBIS, &raise);
  }
  // A device without modem lines (a pseudo-terminal, some USB adapters)
  // counts as Clear To Send and Data Set Ready on.
  buffers_.reset(readModemLines().value_or(ModemLines{true, true}));
  errorCounts_ = readErrorCounts();
  background_.start(buffers_, [this] { run(); });
}

std::optional<ModemLines> TermiosPort::readModemLines() {
  int bits = 0;
  if (::ioctl(device_.get(), TIOCMGET, &bits) != 0) return std::nullopt;
  return ModemLines{(bits & TIOCM_CTS) != 0, (bits & TIOCM_DSR) != 0};
}

std::optional<ReceiveErrorCounts> TermiosPort::readErrorCounts() {
  serial_icounter_struct counts{};
  if (::ioctl(device_.get(), TIOCGICOUNT, &counts) != 0) return std::nullopt;
  return ReceiveErrorCounts{counts.frame, counts.overrun, counts.brk, counts.buf_overrun};
}

std::size_t TermiosPort::heldByDevice() {
  int held = 0;
  if (device_.get() < 0 || ::ioctl(device_.get(), TIOCOUTQ, &held) != 0 || held < 0) return 0;
  return static_cast<std::size_t>(held);
}

void TermiosPort::waitForChange(std::uint64_t seen, TimePoint deadline) {
  PortBackground::waitForChange(buffers_, seen, deadline);
}

bool TermiosPort::receive() {
  char bytes[LineBuffers::capacity];
  for (;;) {
    const ssize_t got = ::read(device_.get(), bytes, sizeof bytes);
    if (got > 0) {
      buffers_.received(std::string_view(bytes, static_cast<std::size_t>(got)));
      continue;
    }
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) return true;
    return false;  // end of file or an error: the device is gone
  }
}

void TermiosPort::send(SendPacing& pacing) {
  const std::size_t allowance = pacing.allowance(RealClock::now());
  if (allowance == 0) return;
  const std::string bytes = buffers_.peekQueued(allowance);
  if (bytes.empty()) return;
  const ssize_t sent = ::write(device_.get(), bytes.data(), bytes.size());
  if (sent > 0) {
    buffers_.consumeQueued(static_cast<std::size_t>(sent));
    pacing.handedOn(static_cast<std::size_t>(sent));
  } else if (sent < 0 && errno != EAGAIN && errno != EINTR) {
    buffers_.markVanished();
  }
}

void TermiosPort::run() {
  SendPacing pacing;
  while (!background_.stopping()) {
    const bool gone = buffers_.vanished();
    const bool mayTransmit = !gone && buffers_.modemLines().bothOn() && buffers_.queuedCount() > 0;
    pollfd watched[2] = {{background_.wakeFd(), POLLIN, 0}, {gone ? -1 : device_.get(), POLLIN, 0}};
    int timeout = -1;
    if (modemLinesReadable_ || errorCounts_) timeout = static_cast<int>(modemPollInterval.count());
    // Paced sending: look again when the next few bytes are due.
    if (mayTransmit) timeout = 2;
    ::poll(watched, 2, timeout);
    if (watched[0].revents & POLLIN) background_.takeWakeups();
    if (gone) continue;
    if ((watched[1].revents & POLLIN) && !receive()) buffers_.markVanished();
    if (watched[1].revents & (POLLHUP | POLLERR | POLLNVAL)) buffers_.markVanished();
    if (modemLinesReadable_) {
      const auto lines = readModemLines();
      if (lines) {
        buffers_.setModemLines(*lines);
      } else {
        buffers_.markVanished();
      }
    }
    if (errorCounts_) {
      const auto counts = readErrorCounts();
      if (counts && *counts != *errorCounts_) buffers_.noteReceiveError();
      if (counts) errorCounts_ = counts;
    }
    if (buffers_.modemLines().bothOn() && !buffers_.vanished()) {
      send(pacing);
    } else {
      pacing.stood(RealClock::now());
    }
  }
}

void TermiosPort::close() {
  background_.stop();
  if (device_.get() >= 0) {
    // Whatever the kernel still holds was given up by the drain; without the
    // flush, close would wait for it. Only then: on a pseudo-terminal the
    // kernel reports nothing held, and a flush there would throw away what
    // the other side has not read yet.
    if (heldByDevice() > 0) ::tcflush(device_.get(), TCOFLUSH);
    // Exclusive use would outlive this descriptor while another one stays open
    // (a virtual printer keeps its side open), barring the next open.
    ::ioctl(device_.get(), TIOCNXCL);
    device_.reset();
  }
}

}  // namespace

std::unique_ptr<SerialPort> TermiosPortFactory::openFirstSerialPort() {
  if (devicePath_.empty()) raiseFailure(failure::deviceUnavailable);
  return std::make_unique<TermiosPort>(devicePath_, activeConsoleList_);
}

}  // namespace pagewerk
