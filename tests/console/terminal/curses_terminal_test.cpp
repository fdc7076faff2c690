// The ncurses terminal on a pseudo-terminal that acts as an xterm: what it
// sends for the screen model, and which keys the bytes of real key presses
// become.
#include "console/terminal/curses_terminal.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <csignal>
#include <string>

#include "console/screen/screen_model.hpp"
#include "support/test_pty.hpp"

namespace pagewerk {
namespace {

using namespace std::chrono_literals;

// Connects a terminal to the slave end of a pseudo-terminal while the test plays the user at the
// other end. Output goes from the model through present to sent; input goes from keyPress to
// nextKey. Opening is left to the test and not done in SetUp, so that it can choose a terminal
// type or window size first.
class CursesTerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The size must come from the pseudo-terminal, not from the environment.
    unsetenv("LINES");
    unsetenv("COLUMNS");
    // ncurses takes its character encoding from the locale, so this has to come before the
    // terminal is opened. The tests expect UTF-8 in both directions.
    std::setlocale(LC_ALL, "C.UTF-8");
    ASSERT_TRUE(pty.ok());
    // Taken before a terminal is opened, as the reference for the mode that has to be given back.
    original = pty.mode();
  }
  void TearDown() override {
    // Closed first, while the locale is still UTF-8 and the pseudo-terminal is there to take the
    // closing sequences and the restored mode.
    terminal.reset();
    std::setlocale(LC_ALL, "C");
  }

  void openTerminal(const char* type = "xterm-256color") {
    auto signals = std::make_unique<SignalWatch>();
    terminal = CursesTerminal::open(signals, CursesEnds{pty.slave(), pty.slave(), type});
    ASSERT_NE(terminal, nullptr);
  }
  // Hands over what has arrived since the last call, so a test can also call it just to discard
  // the opening output.
  std::string sent() const { return pty.received(); }
  void keyPress(std::string_view bytes) const { pty.send(bytes); }
  // The limit of 2 seconds turns a key that never comes into a failed comparison instead of a
  // hang.
  std::optional<KeyEvent> nextKey() { return terminal->readKey(std::chrono::steady_clock::now() + 2s); }

  testing::TestPty pty;
  termios original{};
  std::unique_ptr<CursesTerminal> terminal;
  ScreenModel screen;
};

TEST_F(CursesTerminalTest, DrawsOnTheAlternateScreenAndSendsOnlyWhatChanged) {
  openTerminal();
  EXPECT_NE(sent().find("\x1b[?1049h"), std::string::npos);
  screen.writeChars("Hello, world");
  // Code 205 is the double horizontal line of code page 437, U+2550, which is E2 95 90 in UTF-8.
  screen.writeChar(205);
  terminal->present(screen);
  const std::string first = sent();
  EXPECT_NE(first.find("Hello, world\xE2\x95\x90"), std::string::npos) << first;

  screen.locate(1, 1);
  screen.writeChars("J");
  terminal->present(screen);
  const std::string second = sent();
  EXPECT_NE(second.find('J'), std::string::npos) << second;
  EXPECT_EQ(second.find("ello"), std::string::npos) << second;
  // One letter changed. The bound leaves room for cursor movement around the J but not for sending
  // the row again.
  EXPECT_LT(second.size(), 24u) << second;

  // With the model unchanged, not even a cursor movement may be sent.
  terminal->present(screen);
  EXPECT_EQ(sent(), "");
}

TEST_F(CursesTerminalTest, RingsTheBellOncePerBellOfTheModel) {
  openTerminal();
  sent();
  screen.writeChar(7);
  screen.writeChar(7);
  terminal->present(screen);
  const std::string out = sent();
  EXPECT_EQ(std::count(out.begin(), out.end(), '\a'), 2) << out;
  // Bells already rung must not ring again: two on the first present, none on the second.
  terminal->present(screen);
  EXPECT_EQ(sent().find('\a'), std::string::npos);
}

TEST_F(CursesTerminalTest, GivesTheTerminalBackAsItWas) {
  openTerminal();
  const termios during = pty.mode();
  // The key tests rely on these flags being off: with ISIG, Ctrl-C would become a signal instead
  // of character 3; with IXON, Ctrl-S and Ctrl-Q would be swallowed; with ICRNL, Enter would
  // arrive as 10 and not 13.
  EXPECT_EQ(during.c_lflag & (ISIG | ICANON | ECHO | IEXTEN), 0u);
  EXPECT_EQ(during.c_iflag & (IXON | ICRNL), 0u);
  sent();
  terminal.reset();
  // This sequence leaves the alternate screen that opening the terminal entered.
  EXPECT_NE(sent().find("\x1b[?1049l"), std::string::npos);
  const termios after = pty.mode();
  EXPECT_EQ(after.c_lflag, original.c_lflag);
  EXPECT_EQ(after.c_iflag, original.c_iflag);
  EXPECT_EQ(after.c_oflag, original.c_oflag);
}

TEST_F(CursesTerminalTest, KeyPressesOfAnXtermBecomeTheirKeys) {
  openTerminal();
  // A lone escape is also how the longer sequences begin, so it can count as character 27 only
  // when nothing follows, while escape and x together are Alt-x. Backspace sends 7F and is read as
  // 8. The two UTF-8 bytes of ü become one character, 129 in code page 437.
  const struct {
    const char* bytes;
    KeyEvent key;
  } cases[] = {
      {"\x1bOD", KeyEvent::special(KeyCode::left)},        {"\x1bOC", KeyEvent::special(KeyCode::right)},
      {"\x1bOA", KeyEvent::special(KeyCode::up)},          {"\x1bOH", KeyEvent::special(KeyCode::home)},
      {"\x1bOF", KeyEvent::special(KeyCode::end)},         {"\x1b[2~", KeyEvent::special(KeyCode::insert)},
      {"\x1b[3~", KeyEvent::special(KeyCode::del)},        {"\x1b[5~", KeyEvent::special(KeyCode::pageUp)},
      {"\x1b[6~", KeyEvent::special(KeyCode::pageDown)},   {"\x1b[1;5D", KeyEvent::special(KeyCode::ctrlLeft)},
      {"\x1b[1;5C", KeyEvent::special(KeyCode::ctrlRight)}, {"\x1b[1;5H", KeyEvent::special(KeyCode::ctrlHome)},
      {"\x1b[1;5F", KeyEvent::special(KeyCode::ctrlEnd)},  {"\x1b[6;5~", KeyEvent::special(KeyCode::ctrlPageDown)},
      {"\x1bOP", KeyEvent::special(KeyCode::function, 1)}, {"\x1b[24~", KeyEvent::special(KeyCode::function, 12)},
      {"\x1bx", KeyEvent::special(KeyCode::alt, 'x')},     {"\x7f", KeyEvent::character(8)},
      {"\r", KeyEvent::character(13)},                     {"\x03", KeyEvent::character(3)},
      {"\x11", KeyEvent::character(17)},                   {"\x13", KeyEvent::character(19)},
      {"\x16", KeyEvent::character(22)},                   {"\x1a", KeyEvent::character(26)},
      {"\xC3\xBC", KeyEvent::character(129)},              {"\x1b", KeyEvent::character(27)},
  };
  for (const auto& c : cases) {
    // Each key is read before the next is sent, so the bytes of two presses cannot run together.
    keyPress(c.bytes);
    EXPECT_EQ(nextKey(), c.key) << "bytes " << ::testing::PrintToString(std::string(c.bytes));
  }
  // Ctrl-T is swallowed: the next key is the one after it.
  keyPress("\x14q");
  EXPECT_EQ(nextKey(), KeyEvent::character('q'));
}

// The screen entry names no Ctrl-modified keys, but the emulator around it
// sends them the xterm way all the same.
TEST_F(CursesTerminalTest, CtrlCursorKeysWhereTheTerminfoEntryLacksThem) {
  openTerminal("screen");
  // The last row is a plain cursor key, which must still be recognised beside the Ctrl forms.
  const struct {
    const char* bytes;
    KeyCode key;
  } cases[] = {{"\x1b[1;5D", KeyCode::ctrlLeft},
               {"\x1b[1;5C", KeyCode::ctrlRight},
               {"\x1b[1;5H", KeyCode::ctrlHome},
               {"\x1b[1;5F", KeyCode::ctrlEnd},
               {"\x1b[6;5~", KeyCode::ctrlPageDown},
               {"\x1bOD", KeyCode::left}};
  for (const auto& c : cases) {
    keyPress(c.bytes);
    EXPECT_EQ(nextKey(), KeyEvent::special(c.key)) << ::testing::PrintToString(std::string(c.bytes));
  }
}

// Sequences that xterm-256color does not list but tmux, the Linux console
// and rxvt send: each is one key, and an unknown one a key without a
// character; none leaves a byte to be typed.
TEST_F(CursesTerminalTest, SequencesTheEntryDoesNotListAreStillOneKey) {
  openTerminal("xterm-256color");
  const struct {
    const char* bytes;
    KeyEvent key;
  } cases[] = {{"\x1b[1~", KeyEvent::special(KeyCode::home)},  {"\x1b[4~", KeyEvent::special(KeyCode::end)},
               {"\x1b[7~", KeyEvent::special(KeyCode::home)},  {"\x1b[8~", KeyEvent::special(KeyCode::end)},
               {"\x1b[H", KeyEvent::special(KeyCode::home)},   {"\x1b[F", KeyEvent::special(KeyCode::end)},
               {"\x1b[25~", KeyEvent::special(KeyCode::other)}, {"\x1b[200~", KeyEvent::special(KeyCode::other)},
               {"\x1b[201~", KeyEvent::special(KeyCode::other)}, {"\x1b[[A", KeyEvent::special(KeyCode::function, 1)}};
  for (const auto& c : cases) {
    // The q follows in the same write. If decoding stopped early, say after the 2 of "\x1b[200~",
    // the next key would be a 0; if it took too much, the q would be missing.
    keyPress(std::string(c.bytes) + "q");
    EXPECT_EQ(nextKey(), c.key) << ::testing::PrintToString(std::string(c.bytes));
    EXPECT_EQ(nextKey(), KeyEvent::character('q')) << ::testing::PrintToString(std::string(c.bytes));
  }
}

TEST_F(CursesTerminalTest, NoKeyBeforeTheDeadline) {
  openTerminal();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(terminal->readKey(start + 30ms), std::nullopt);
  // Only the lower bound is checked, since an upper one would depend on how busy the machine is.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 30ms);
}

TEST_F(CursesTerminalTest, ATerminalThatCannotPlaceTheCursorIsNotDriven) {
  // openTerminal is no use here because it asserts that a terminal comes back.
  auto signals = std::make_unique<SignalWatch>();
  EXPECT_EQ(CursesTerminal::open(signals, CursesEnds{pty.slave(), pty.slave(), "dumb"}), nullptr);
  // The caller keeps the signal watch for the transcript, and the mode is as it was.
  EXPECT_NE(signals, nullptr);
  const termios after = pty.mode();
  EXPECT_EQ(after.c_lflag, original.c_lflag);
  EXPECT_EQ(after.c_iflag, original.c_iflag);
}

TEST_F(CursesTerminalTest, SmallWindowShowsTheNoticeUntilItGrows) {
  // Set before opening, so the terminal starts out too small in both directions.
  pty.setSize(60, 20);
  openTerminal();
  screen.writeChars("menu text");
  terminal->present(screen);
  const std::string small = sent();
  EXPECT_NE(small.find("Please make the window at least 80 columns"), std::string::npos) << small;
  EXPECT_EQ(small.find("menu text"), std::string::npos) << small;
  pty.setSize(80, 25);
  // Raised by the test itself, so the check does not depend on the resize sending a signal to this
  // process.
  raise(SIGWINCH);
  // present is not called again: the redraw has to happen inside readKey, from the screen shown
  // last. No key was pressed, so the call still ends empty at its deadline.
  EXPECT_EQ(terminal->readKey(std::chrono::steady_clock::now() + 50ms), std::nullopt);
  EXPECT_NE(sent().find("menu text"), std::string::npos);
}

}  // namespace
}  // namespace pagewerk
