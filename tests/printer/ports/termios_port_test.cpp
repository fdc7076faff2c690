// The termios port against a real pseudo-terminal pair: the test holds the
// master side, the port opens the slave as it would a serial device.
#include "printer/ports/termios_port.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>

#include "console/files/channels.hpp"
#include "console/session.hpp"
#include "printer/line/printer_line.hpp"
#include "printer/line/printer_line_opener.hpp"
#include "printer/ports/system_console.hpp"
#include "printer/real_line_fixture.hpp"
#include "support/failure_of.hpp"
#include "support/test_pty.hpp"
#include "support/test_session.hpp"

namespace pagewerk {
namespace {

using namespace std::chrono_literals;

// A pseudo-terminal whose slave the port opens by its name, like a device.
struct PseudoTerminal : testing::TestPty {
  PseudoTerminal() : TestPty(Slave::openedByName) {
    if (!ok()) throw std::runtime_error("no pseudo-terminal");
  }
  // The slave's mode, set through the master (which passes it on).
  void setMode(const termios& mode) const { ::tcsetattr(master(), TCSANOW, &mode); }
};

using testing::failureOf;

// The pseudo-terminal comes first, so that the port can be named after it.
struct PseudoTerminalHolder {
  PseudoTerminal pty;
};
struct RealLineFixture : PseudoTerminalHolder, testing::RealLineFixture {
  RealLineFixture() : testing::RealLineFixture(pty.slavePath()) {}
};

TEST(TermiosPort, APseudoTerminalCountsAsClearToSendAndDataSetReadyOn) {
  RealLineFixture f;
  f.openLine();
  EXPECT_NE(f.session.channels.find(2), nullptr);
  closeChannel(f.session, {2});
}

TEST(TermiosPort, SentBytesArriveInOrderAndUnchanged) {
  RealLineFixture f;
  f.openLine();
  const std::string text("a\x04 b\x09 c\x0a d\x14 e\x1a f\xff\x00", 18);
  putText(f.session, 2, text);
  putInteger(f.session, 2, 42);
  endLine(f.session, 2);
  const std::string expected = text + " 42 \r";
  EXPECT_EQ(f.pty.receive(expected.size()), expected);
  EXPECT_EQ(f.pty.receive(1, 100), "");  // nothing added, no line feed
  closeChannel(f.session, {2});
}

TEST(TermiosPort, CloseDeliversEverythingQueued) {
  RealLineFixture f;
  f.openLine();
  std::string text;
  for (int n = 0; n < 700; ++n) text += static_cast<char>('a' + n % 26);
  putText(f.session, 2, text);  // more than the 512 bytes it may run ahead
  closeChannel(f.session, {2});
  EXPECT_EQ(f.pty.receive(text.size()), text);
  EXPECT_EQ(f.pty.receive(1, 100), "");
}

TEST(TermiosPort, ReceivedBytesWaitOnTheLine) {
  RealLineFixture f;
  f.openLine();
  f.pty.send("%%[ status: idle ]%%\r\n");
  const auto deadline = std::chrono::steady_clock::now() + 2s;
  while (pendingBytes(f.session, 2) < 22 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(5ms);
  }
  EXPECT_EQ(readBytes(f.session, pendingBytes(f.session, 2), 2), "%%[ status: idle ]%%\r\n");
  EXPECT_TRUE(atEnd(f.session, 2));
  closeChannel(f.session, {2});
}

TEST(TermiosPort, AQuietLineIsNotAVanishedOne) {
  RealLineFixture f;
  f.openLine();
  f.pty.send("ab");
  std::this_thread::sleep_for(100ms);
  f.pty.send("cd");
  const auto deadline = std::chrono::steady_clock::now() + 2s;
  while (pendingBytes(f.session, 2) < 4 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(5ms);
  }
  EXPECT_EQ(readBytes(f.session, pendingBytes(f.session, 2), 2), "abcd");
  putText(f.session, 2, "x");
  EXPECT_EQ(f.pty.receive(1), "x");
  closeChannel(f.session, {2});
}

TEST(TermiosPort, InputReceivedBeforeTheOpenIsDiscarded) {
  RealLineFixture f;
  f.openLine();
  closeChannel(f.session, {2});
  f.pty.send("stale");
  std::this_thread::sleep_for(50ms);
  f.openLine();
  std::this_thread::sleep_for(50ms);
  EXPECT_TRUE(atEnd(f.session, 2));
  closeChannel(f.session, {2});
}

TEST(TermiosPort, TheDeviceIsHeldExclusively) {
  RealLineFixture f;
  auto first = f.ports->openFirstSerialPort();
  EXPECT_EQ(failureOf([&] { f.ports->openFirstSerialPort(); }), failure::permissionDenied);
  first->close();
  // Released again: the next operation can open it.
  auto again = f.ports->openFirstSerialPort();
  again->close();
}

TEST(TermiosPort, AVanishedDeviceCountsAsDataSetReadyOff) {
  RealLineFixture f;
  auto port = f.ports->openFirstSerialPort();
  EXPECT_TRUE(port->buffers().modemLines().dataSetReady);
  f.pty.closeMaster();
  const auto deadline = std::chrono::steady_clock::now() + 2s;
  while (port->buffers().modemLines().dataSetReady && std::chrono::steady_clock::now() < deadline) {
    port->waitForChange(port->buffers().changeCount(), std::chrono::steady_clock::now() + 50ms);
  }
  EXPECT_FALSE(port->buffers().modemLines().dataSetReady);
  port->close();
}

TEST(TermiosPort, MissingDevicesAndTheSystemConsoleAreNoPort) {
  testing::TempDir dir;
  PseudoTerminal pty;
  const std::string consoles = dir.write("active", "tty0 " + pty.slavePath().substr(5) + "\n").string();
  EXPECT_EQ(failureOf([&] { TermiosPortFactory(pty.slavePath(), consoles).openFirstSerialPort(); }),
            failure::deviceUnavailable);
  EXPECT_EQ(failureOf([&] { TermiosPortFactory((dir.path() / "ttyNONE").string()).openFirstSerialPort(); }),
            failure::deviceUnavailable);
  // A plain file is no serial port either.
  const std::string plain = dir.write("plain", "x").string();
  EXPECT_EQ(failureOf([&] { TermiosPortFactory(plain).openFirstSerialPort(); }), failure::deviceUnavailable);
}

TEST(SystemConsole, ListedNamesAndOtherNamesForTheSameDevice) {
  EXPECT_EQ(consoleNames("tty0 ttyS0\n"), (std::vector<std::string>{"tty0", "ttyS0"}));
  EXPECT_TRUE(consoleNames("").empty());
  testing::TempDir dir;
  PseudoTerminal pty;
  const std::string consoles = dir.write("active", pty.slavePath().substr(5) + "\n").string();
  const auto link = dir.path() / "printer";
  std::filesystem::create_symlink(pty.slavePath(), link);
  const auto refused = [](const std::string& path, const std::string& list) {
    const int descriptor = openUnlessSystemConsole(path, O_RDWR | O_NOCTTY | O_NONBLOCK, list);
    const int error = errno;
    if (descriptor >= 0) ::close(descriptor);
    return descriptor < 0 && error == ENODEV;
  };
  EXPECT_TRUE(refused(link.string(), consoles));
  EXPECT_FALSE(refused(pty.slavePath(), (dir.path() / "none").string()));
  EXPECT_TRUE(refused("/dev/tty", (dir.path() / "none").string()));
  EXPECT_TRUE(refused("/dev/console", (dir.path() / "none").string()));
}

// A link switched between the look at the device and its open: the open
// must land on the device that was looked at. The link flips between a
// pseudo-terminal listed as the console and another one while the port is
// opened again and again; the console's mode shows whether it was ever
// opened (the port would make it raw at 9600 bit/s).
TEST(SystemConsole, ALinkSwitchedDuringTheOpenNeverLeadsToTheConsole) {
  testing::TempDir dir;
  PseudoTerminal console;
  PseudoTerminal printer;
  const std::string consoles = dir.write("active", console.slavePath().substr(5) + "\n").string();
  termios marked = console.mode();
  marked.c_lflag |= ICANON | ECHO;
  cfsetspeed(&marked, B1200);
  console.setMode(marked);
  const auto link = dir.path() / "printer";
  std::filesystem::create_symlink(printer.slavePath(), link);

  std::atomic<bool> stop{false};
  std::thread flipper([&] {
    const auto next = dir.path() / "next";
    for (bool toConsole = true; !stop.load(); toConsole = !toConsole) {
      std::error_code ignored;
      std::filesystem::remove(next, ignored);
      std::filesystem::create_symlink(toConsole ? console.slavePath() : printer.slavePath(), next, ignored);
      std::filesystem::rename(next, link, ignored);
    }
  });
  int opened = 0;
  int refusedOpens = 0;
  int consoleOpened = 0;
  for (int i = 0; i < 400; ++i) {
    if (failureOf([&] { TermiosPortFactory(link.string(), consoles).openFirstSerialPort(); }) == 0) {
      ++opened;
    } else {
      ++refusedOpens;
    }
    const termios now = console.mode();
    if (cfgetospeed(&now) != B1200 || (now.c_lflag & ICANON) == 0) {
      ++consoleOpened;
      console.setMode(marked);
    }
  }
  stop.store(true);
  flipper.join();
  EXPECT_EQ(consoleOpened, 0) << "of " << opened << " opens";
  EXPECT_GT(opened, 0);
  EXPECT_GT(refusedOpens, 0);
}

}  // namespace
}  // namespace pagewerk
