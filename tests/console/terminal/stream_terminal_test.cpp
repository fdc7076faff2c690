// The plain-stream terminal of redirected runs, fed and read through pipes.
#include "console/terminal/stream_terminal.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <thread>

#include "console/screen/screen_model.hpp"

namespace pagewerk {
namespace {

using namespace std::chrono_literals;

// Owns both ends of a pipe; -1 marks an end that is closed or was never opened.
struct Pipe {
  int readEnd = -1;
  int writeEnd = -1;
  Pipe() {
    int ends[2];
    if (pipe(ends) == 0) {
      readEnd = ends[0];
      writeEnd = ends[1];
    }
  }
  ~Pipe() {
    closeWrite();
    if (readEnd >= 0) close(readEnd);
  }
  // The reader meets the end of input only once this end is closed. Setting it to -1 keeps the
  // destructor from closing the same number again, which might by then belong to another file.
  void closeWrite() {
    if (writeEnd >= 0) close(writeEnd);
    writeEnd = -1;
  }
  // A short write fails the check too, but the failure leaves only this function; the calling test
  // goes on.
  void send(std::string_view bytes) const { ASSERT_EQ(write(writeEnd, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
  std::string drain() const {
    // The write end is still open, so a blocking read would wait forever after the last byte.
    // Without blocking, read returns -1 on the empty pipe and the loop ends.
    fcntl(readEnd, F_SETFL, O_NONBLOCK);
    std::string out;
    char buffer[4096];
    ssize_t got;
    while ((got = read(readEnd, buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<std::size_t>(got));
    return out;
  }
};

class StreamTerminalTest : public ::testing::Test {
 protected:
  // The pipes come before the terminal: their descriptors must exist when it is built, and they
  // are closed only after it is destroyed.
  Pipe keys;
  Pipe output;
  StreamTerminal terminal{StreamEnds{keys.readEnd, output.writeEnd, true, true}, nullptr};

  // A deadline of now takes a key that is already there and does not wait for one.
  std::optional<KeyEvent> keyNow() { return terminal.readKey(std::chrono::steady_clock::now()); }
};

TEST_F(StreamTerminalTest, BytesAreKeysAndTheEndOfInputStays) {
  keys.send("5\r\n7\x03");
  keys.closeWrite();
  EXPECT_EQ(terminal.readKey(std::nullopt), KeyEvent::character('5'));
  EXPECT_EQ(terminal.readKey(std::nullopt), KeyEvent::character(13));
  EXPECT_EQ(terminal.readKey(std::nullopt), KeyEvent::character('7'));
  EXPECT_EQ(terminal.readKey(std::nullopt), KeyEvent::character(3));
  EXPECT_EQ(terminal.readKey(std::nullopt), KeyEvent::special(KeyCode::endOfInput));
  // Asked again, the terminal repeats the end of input instead of blocking on the closed pipe.
  EXPECT_EQ(terminal.readKey(std::nullopt), KeyEvent::special(KeyCode::endOfInput));
}

TEST_F(StreamTerminalTest, CarriageReturnAndLineFeedSplitAcrossReadsAreStillOneEnter) {
  keys.send("a\r");
  EXPECT_EQ(keyNow(), KeyEvent::character('a'));
  EXPECT_EQ(keyNow(), KeyEvent::character(13));
  // The Enter was already given out for the carriage return, so the line feed is dropped and the
  // same call goes on to b.
  keys.send("\nb");
  EXPECT_EQ(keyNow(), KeyEvent::character('b'));
}

TEST_F(StreamTerminalTest, NoKeyBeforeTheDeadlineIsNothingNotTheEnd) {
  EXPECT_EQ(keyNow(), std::nullopt);
  EXPECT_EQ(terminal.readKey(std::chrono::steady_clock::now() + 10ms), std::nullopt);
  keys.send("x");
  EXPECT_EQ(keyNow(), KeyEvent::character('x'));
}

TEST_F(StreamTerminalTest, ScreenCharactersGoOutAsUtf8AndLineEndsAsOneNewline) {
  ScreenModel screen;
  screen.setListener(terminal.transcript());
  screen.putText("Choice? ");
  screen.writeChar(205);
  screen.endLine();
  screen.writeChars("a\r\nb");  // carriage return and line feed are two line ends on the screen
  terminal.present(screen);
  // The three bytes after the prompt are the UTF-8 form of code page byte 205.
  EXPECT_EQ(output.drain(), "Choice? \xE2\x95\x90\n" "a\n\nb");
}

TEST_F(StreamTerminalTest, MovesClearsWindowChangesAndTheBellWriteNothing) {
  ScreenModel screen;
  screen.setListener(terminal.transcript());
  screen.writeChars("x");
  screen.locate(5, 10);
  screen.clearScreen();
  screen.setTextWindow(3, 11);
  screen.writeChar(7);
  screen.writeChar(28);
  screen.writeChar(11);
  terminal.present(screen);
  EXPECT_EQ(output.drain(), "x");
}

TEST_F(StreamTerminalTest, OutputIsWrittenBeforeWaitingForAKey) {
  ScreenModel screen;
  screen.setListener(terminal.transcript());
  screen.writeChars("prompt");
  // There is no call of present here: readKey itself must write the pending text, or a user would
  // face a wait without its prompt.
  EXPECT_EQ(keyNow(), std::nullopt);
  EXPECT_EQ(output.drain(), "prompt");
}

TEST(StreamTerminalSignals, TerminatingSignalEndsAWaitWithoutDeadline) {
  Pipe keys;
  Pipe output;
  StreamTerminal terminal{StreamEnds{keys.readEnd, output.writeEnd, true, true}, std::make_unique<SignalWatch>()};
  EXPECT_FALSE(terminal.terminationRequested());
  // The signal comes while the terminal waits; the wait must notice it at
  // once, not at its (far) deadline.
  std::thread sender([] {
    std::this_thread::sleep_for(50ms);
    // Sent to the process, so either thread may run the handler; the waiting one must wake in both
    // cases.
    kill(getpid(), SIGTERM);
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(terminal.readKey(start + 30s), std::nullopt);
  sender.join();
  EXPECT_TRUE(terminal.terminationRequested());
  EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);
}

TEST(StreamTerminalSignals, SignalIgnoredByTheParentStaysIgnored) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction before {};
  sigaction(SIGHUP, &ignore, &before);
  {
    // Built while SIGHUP is ignored, and gone before the old handling of SIGHUP is restored below.
    SignalWatch watch;
    raise(SIGHUP);
    EXPECT_FALSE(watch.terminationRequested());
    // Shows that the watch does work, so the silence after SIGHUP comes from its being ignored.
    raise(SIGTERM);
    EXPECT_TRUE(watch.terminationRequested());
  }
  sigaction(SIGHUP, &before, nullptr);
}

// Signal handling belongs to the whole process, so two watches would compete for the same
// handlers.
TEST(StreamTerminalSignals, SecondWatchIsRefusedWhileTheFirstExists) {
  SignalWatch first;
  EXPECT_THROW(SignalWatch second, std::logic_error);
}

}  // namespace
}  // namespace pagewerk
