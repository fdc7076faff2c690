// The real binary on a terminal: tmux at 80x25, keys sent, the pane read back.
#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <sstream>
#include <thread>

#include "e2e/terminal_e2e.hpp"
#include "support/file_text.hpp"

namespace pagewerk::testing {
namespace {

using namespace std::chrono_literals;

std::string repeated(const std::string& glyph, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += glyph;
  return out;
}

class TerminalScreen : public ::testing::Test {
 protected:
  TmuxScreen tmux;

  void startProgram() {
    startWithProgram(tmux, "exec \"$PAGEWERK\"");
    ASSERT_TRUE(tmux.waitFor("Choice?")) << tmux.text();
  }
  // After "Hit any key to return to system": keys typed in the first moments
  // are thrown away as type-ahead, so a key is pressed until one is taken.
  std::optional<int> pressUntilExit() {
    std::optional<int> status;
    for (int attempt = 0; attempt < 20 && !status; ++attempt) {
      tmux.type("x");
      status = tmux.waitForExit(250ms);
    }
    return status;
  }
  void answer(const std::string& text) {
    tmux.type(text);
    tmux.press("Enter");
  }
};

TEST_F(TerminalScreen, MenuOnTheAlternateScreenAndChoiceFiveEndsWithStatusZero) {
  startProgram();
  EXPECT_EQ(firstRows(tmux, menuRows.size()), menuRows) << tmux.text();
  EXPECT_EQ(tmux.cursor(), std::make_pair(12, 9));
  EXPECT_EQ(tmux.query("#{alternate_on}"), "1");
  answer("5");
  EXPECT_EQ(tmux.waitForExit(), 0) << tmux.text();
  EXPECT_EQ(tmux.query("#{alternate_on}"), "0");
}

TEST_F(TerminalScreen, EveryKeyReachesTheProgramWhileItRuns) {
  startProgram();
  // Raw mode without flow control or job-control signals, read from outside.
  const std::string tty = tmux.query("#{pane_tty}");
  const std::string mode = [&] {
    const auto file = tmux.scratch() / "mode";
    const std::string command = "stty -a < " + shellQuoted(tty) + " > " + shellQuoted(file.string());
    return std::system(command.c_str()) == 0 ? fileText(file) : std::string();
  }();
  std::istringstream words(mode);
  std::set<std::string> flags{std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
  for (const char* flag : {"-isig", "-icanon", "-echo", "-ixon", "-iexten", "-icrnl"}) {
    EXPECT_TRUE(flags.count(flag)) << flag << " in\n" << mode;
  }
}

TEST_F(TerminalScreen, TheTerminalModeIsGivenBackAsItWas) {
  startWithProgram(tmux, "stty -g > before; \"$PAGEWERK\"; status=$?; stty -g > after; exit $status");
  ASSERT_TRUE(tmux.waitFor("Choice?")) << tmux.text();
  answer("5");
  ASSERT_EQ(tmux.waitForExit(), 0) << tmux.text();
  const std::string before = fileText(tmux.scratch() / "before");
  EXPECT_FALSE(before.empty());
  EXPECT_EQ(fileText(tmux.scratch() / "after"), before);
}

TEST_F(TerminalScreen, RefusedAnswerAndOutOfRangeChoice) {
  startProgram();
  answer("abc");
  ASSERT_TRUE(tmux.waitFor("Redo from start")) << tmux.text();
  auto rows = tmux.rows();
  EXPECT_EQ(rows[11], "Choice? abc");
  EXPECT_EQ(rows[12], "");
  EXPECT_EQ(rows[13], "Redo from start");
  EXPECT_EQ(rows[14], "Choice?");
  answer("9");
  ASSERT_TRUE(tmux.waitFor("Enter a single digit number between 1 and 5")) << tmux.text();
  ASSERT_TRUE(tmux.waitForGone("Redo from start")) << tmux.text();
  EXPECT_EQ(firstRows(tmux, menuRows.size()), menuRows) << tmux.text();
  answer("5");
  EXPECT_EQ(tmux.waitForExit(), 0) << tmux.text();
}

// After a cancelled operation row 25 lies inside the menu's window; the
// notice stays there alone while refused answers scroll above it, and an
// answer that wraps never mixes with it.
TEST_F(TerminalScreen, TheRangeNoticeStaysOutOfTheScrollingAnswers) {
  startProgram();
  answer("1");
  ASSERT_TRUE(tmux.waitFor("filename:")) << tmux.text();
  tmux.press("Enter");
  ASSERT_TRUE(tmux.waitFor("Enter a mask")) << tmux.text();
  tmux.press("Enter");
  ASSERT_TRUE(tmux.waitFor("Another filename:")) << tmux.text();
  tmux.press("Enter");
  ASSERT_TRUE(tmux.waitForGone("Another filename:")) << tmux.text();
  answer("9");
  ASSERT_TRUE(tmux.waitFor("Enter a single digit number between 1 and 5")) << tmux.text();
  for (int i = 0; i <= 3; ++i) {
    answer("q" + std::to_string(i));
    ASSERT_TRUE(tmux.waitFor("Choice? q" + std::to_string(i) + "\n\nRedo from start\nChoice?")) << tmux.text();
  }
  answer(std::string(100, '7'));
  ASSERT_TRUE(tmux.waitFor("Overflow\nRedo from start\nChoice?")) << tmux.text();
  const auto rows = tmux.rows();
  const std::vector<std::string> lastRows = {
      "Choice? q3", "", "Redo from start", "Choice? " + std::string(72, '7'), std::string(28, '7'), "",
      "Overflow",   "Redo from start", "Choice?"};
  EXPECT_EQ(std::vector<std::string>(rows.begin() + 15, rows.begin() + 24), lastRows) << tmux.text();
  EXPECT_EQ(rows[24], "Enter a single digit number between 1 and 5") << tmux.text();
  EXPECT_EQ(tmux.cursor(), (std::pair<int, int>{24, 9}));
  answer("5");
  EXPECT_EQ(tmux.waitForExit(), 0) << tmux.text();
}

// The terminal types the editing keys are tried under: tmux's own entry,
// entries that do not name the sequences tmux sends (Home is Esc [ 1 ~,
// which xterm-256color does not list; vt100 names none of the editing keys),
// entries that call Esc [ 1 ~ and Esc [ 4 ~ Find and Select (vt220,
// rxvt-unicode), and one that names Ctrl-Z its suspend key (linux).
const std::vector<std::string> terminalTypes = {"", "xterm-256color", "vt100", "vt220", "rxvt-unicode", "linux", "screen"};

std::string termName(const std::string& term) { return "TERM=" + (term.empty() ? "tmux-256color" : term); }

void startUnder(TmuxScreen& screen, const std::string& term) {
  startWithProgram(screen, (term.empty() ? "" : "TERM=" + term + " ") + "exec \"$PAGEWERK\"");
}

// Esc clears the answer once its window has passed: only then may a key
// follow that is not to be Alt with it.
void clearWithEsc(TmuxScreen& screen, const std::string& shown) {
  screen.press("Escape");
  ASSERT_TRUE(screen.waitForGone(shown)) << screen.text();
}

TEST_F(TerminalScreen, ControlKeysAreEnteredAsTheirGlyphsAndCtrlTIsIgnored) {
  for (const std::string& term : terminalTypes) {
    SCOPED_TRACE(termName(term));
    TmuxScreen screen;
    startUnder(screen, term);
    ASSERT_TRUE(screen.waitFor("Choice?")) << screen.text();
    for (const char* key : {"C-a", "C-s", "C-q", "C-v", "C-z", "C-t", "C-d"}) screen.press(key);
    ASSERT_TRUE(screen.waitFor("Choice? ☺‼◄▬→♦")) << screen.text();
    ASSERT_NO_FATAL_FAILURE(clearWithEsc(screen, "Choice? ☺"));
    screen.type("5");
    screen.press("Enter");
    EXPECT_EQ(screen.waitForExit(), 0) << screen.text();
  }
}

// Under each terminal type each editing key is still its key, and none of
// its bytes is typed.
TEST_F(TerminalScreen, EditingKeysMoveThroughTheAnswer) {
  for (const std::string& term : terminalTypes) {
    SCOPED_TRACE(termName(term));
    TmuxScreen screen;
    startUnder(screen, term);
    ASSERT_TRUE(screen.waitFor("Choice?")) << screen.text();
    screen.type("abc def");
    screen.press("C-Left");
    screen.type("X");
    ASSERT_TRUE(screen.waitFor("Choice? abc Xef")) << screen.text();
    screen.press("Home");
    screen.press("Right");
    screen.press("Insert");
    screen.type("Y");
    ASSERT_TRUE(screen.waitFor("Choice? aYbc Xef")) << screen.text();
    screen.press("End");
    screen.press("BSpace");
    screen.press("C-Left");
    screen.press("C-Left");
    screen.press("Delete");
    ASSERT_TRUE(screen.waitFor("Choice? Ybc Xe")) << screen.text();
    // Bracketed paste's markers, F13 and the like are keys without a character.
    screen.press("End");
    screen.sendBytes("\x1b[200~pq\x1b[201~\x1b[25~\x1b[1;3P");
    screen.press("C-End");
    screen.press("F1");
    screen.press("PageUp");
    screen.press("PageDown");
    screen.type("!");
    ASSERT_TRUE(screen.waitFor("Choice? Ybc Xepq!")) << screen.text();
    EXPECT_EQ(screen.row(12), "Choice? Ybc Xepq!");
    ASSERT_NO_FATAL_FAILURE(clearWithEsc(screen, "Choice? Ybc"));
    screen.type("5");
    screen.press("Enter");
    EXPECT_EQ(screen.waitForExit(), 0) << screen.text();
  }
}

TEST_F(TerminalScreen, HeadingRuleIsTheDoubleLine) {
  startProgram();
  answer("1");
  ASSERT_TRUE(tmux.waitFor("filename:")) << tmux.text();
  EXPECT_EQ(tmux.row(1), repeated("═", 74));
  EXPECT_EQ(tmux.row(3), repeated("═", 21) + " CONVERT ASCII FILE TO POSTSCRIPT " + repeated("═", 22));
  tmux.press("C-c");
  ASSERT_TRUE(tmux.waitFor("Hit any key to return to system")) << tmux.text();
  EXPECT_EQ(pressUntilExit(), 0) << tmux.text();
}

// Where the locale is not UTF-8 the rules are drawn with plain stand-ins.
TEST_F(TerminalScreen, WithoutUtf8TheRuleIsEqualsSigns) {
  auto environment = programEnvironment(tmux);
  environment.emplace_back("PAGEWERK", PAGEWERK_BINARY);
  for (auto& [name, value] : environment) {
    if (name == "LC_ALL") value = "C";
  }
  tmux.start("exec \"$PAGEWERK\"", environment, tmux.scratch());
  ASSERT_TRUE(tmux.waitFor("Choice?")) << tmux.text();
  answer("1");
  ASSERT_TRUE(tmux.waitFor("filename:")) << tmux.text();
  EXPECT_EQ(tmux.row(1), std::string(74, '='));
  EXPECT_EQ(tmux.row(3), std::string(21, '=') + " CONVERT ASCII FILE TO POSTSCRIPT " + std::string(22, '='));
  tmux.press("C-c");
  EXPECT_EQ(pressUntilExit(), 0) << tmux.text();
}

TEST_F(TerminalScreen, CtrlCIsTheBreakKey) {
  startProgram();
  tmux.type("12");
  tmux.press("C-c");
  ASSERT_TRUE(tmux.waitFor("Hit any key to return to system")) << tmux.text();
  EXPECT_NE(tmux.text().find("*Break*"), std::string::npos) << tmux.text();
  EXPECT_EQ(pressUntilExit(), 0) << tmux.text();
  EXPECT_EQ(tmux.query("#{alternate_on}"), "0");
}

std::size_t occurrencesIn(const std::string& text, const std::string& what) {
  std::size_t count = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

// On a terminal of 24 rows the screen shows the 24 rows that hold the
// cursor: rows 1 to 24, or 2 to 25 while the cursor is on row 25. The same
// keys go to the program at 80x25 and at 80x24, and the two panes are
// compared row by row; refused menu answers move the prompt down to row 25
// once an operation has given the menu all 25 rows.
TEST_F(TerminalScreen, ATerminalOf24RowsShowsTheRowsThatHoldTheCursor) {
  TmuxScreen full(80, 25);
  TmuxScreen short24(80, 24);
  for (TmuxScreen* screen : {&full, &short24}) {
    startUnder(*screen, "");
    ASSERT_TRUE(screen->waitFor("Choice?")) << screen->text();
    EXPECT_EQ(firstRows(*screen, menuRows.size()), menuRows) << screen->text();
    EXPECT_EQ(screen->cursor(), std::make_pair(12, 9));
    // A conversion given up at once, back to the menu.
    screen->type("1");
    screen->press("Enter");
    ASSERT_TRUE(screen->waitFor("filename:")) << screen->text();
    screen->type("x");
    screen->press("Enter");
    ASSERT_TRUE(screen->waitFor("Enter a mask")) << screen->text();
    screen->press("Enter");
    ASSERT_TRUE(screen->waitFor("Another filename:")) << screen->text();
    screen->press("Enter");
    ASSERT_TRUE(screen->waitFor("Choice?")) << screen->text();
  }
  for (int refused = 1; refused <= 6; ++refused) {
    SCOPED_TRACE(std::to_string(refused) + " refused answers");
    for (TmuxScreen* screen : {&full, &short24}) {
      screen->type("abc");
      screen->press("Enter");
      for (int wait = 0; wait < 100 && occurrencesIn(screen->text(), "Redo from start") < static_cast<std::size_t>(refused); ++wait) {
        std::this_thread::sleep_for(20ms);
      }
    }
    const std::vector<std::string> rows = full.rows();
    const int cursorRow = full.cursor().first;
    const int first = cursorRow == 25 ? 2 : 1;
    const std::vector<std::string> shown(rows.begin() + (first - 1), rows.begin() + (first - 1) + 24);
    EXPECT_EQ(short24.rows(), shown) << short24.text() << "\n-- at 80x25:\n" << full.text();
    EXPECT_EQ(short24.cursor(), std::make_pair(cursorRow - (first - 1), full.cursor().second));
    if (refused == 6) {
      EXPECT_EQ(cursorRow, 25) << full.text();
    }
  }
  short24.resize(80, 23);
  EXPECT_TRUE(short24.waitFor("Please make the window at least 80 columns wide")) << short24.text();
  short24.resize(80, 24);
  EXPECT_TRUE(short24.waitFor("Choice?")) << short24.text();
  for (TmuxScreen* screen : {&full, &short24}) {
    screen->type("5");
    screen->press("Enter");
    EXPECT_EQ(screen->waitForExit(), 0) << screen->text();
  }
}

TEST_F(TerminalScreen, ASmallWindowGetsTheNoticeAndTheScreenComesBackWhenItGrows) {
  startProgram();
  tmux.resize(60, 20);
  ASSERT_TRUE(tmux.waitFor("Please make the window at least 80 columns")) << tmux.text();
  EXPECT_EQ(tmux.text().find("Choice?"), std::string::npos) << tmux.text();
  // Far narrower, the notice is broken between words and still reads whole.
  tmux.resize(24, 10);
  ASSERT_TRUE(tmux.waitFor("rows high")) << tmux.text();
  std::string notice;
  for (const std::string& row : tmux.rows()) {
    if (row.empty()) continue;
    EXPECT_LE(row.size(), 24u);
    notice += (notice.empty() ? "" : " ") + row;
  }
  EXPECT_EQ(notice, "Please make the window at least 80 columns wide and 24 rows high");
  tmux.resize(80, 25);
  ASSERT_TRUE(tmux.waitFor("Choice?")) << tmux.text();
  EXPECT_EQ(firstRows(tmux, menuRows.size()), menuRows) << tmux.text();
  EXPECT_EQ(tmux.cursor(), std::make_pair(12, 9));
  answer("5");
  EXPECT_EQ(tmux.waitForExit(), 0) << tmux.text();
}

// Alt with any key, not only a letter, is one key that rings the bell: the
// answer stays as it was, and the key does not act on its own.
TEST_F(TerminalScreen, AltWithAnyKeyRingsTheBellAndLeavesTheAnswer) {
  for (const char* key : {"M-BSpace", "M-Enter", "M-.", "M-5"}) {
    SCOPED_TRACE(key);
    TmuxScreen screen;
    startUnder(screen, "");
    ASSERT_TRUE(screen.waitFor("Choice?")) << screen.text();
    screen.type("12");
    ASSERT_TRUE(screen.waitFor("Choice? 12")) << screen.text();
    screen.press(key);
    EXPECT_TRUE(screen.waitForQuery("#{window_bell_flag}", "1")) << screen.text();
    EXPECT_EQ(screen.row(12), "Choice? 12") << screen.text();
    screen.press("BSpace");
    ASSERT_TRUE(screen.waitFor("Choice? 1")) << screen.text();
    screen.press("BSpace");
    screen.type("5");
    screen.press("Enter");
    EXPECT_EQ(screen.waitForExit(), 0) << screen.text();
  }
}

// Bytes the locale cannot decode are each one key that does nothing; the
// keys after them, Enter included, all count. With LANG unset a UTF-8
// terminal's é is two such bytes; in a UTF-8 locale a Latin-1 é is one.
TEST_F(TerminalScreen, BytesTheLocaleCannotDecodeLoseNoKeyAfterThem) {
  struct Case {
    const char* locale;
    std::string bytes;
    std::string shown;
  };
  const Case cases[] = {
      {"C", "caf\xc3\xa9.txt", "Choice? caf.txt"},
      {"C.UTF-8", "caf\xc3\xa9.txt", "Choice? café.txt"},
      {"C.UTF-8", "ab\xe9" "cd", "Choice? abcd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + " " + c.shown);
    TmuxScreen screen;
    auto environment = programEnvironment(screen);
    environment.emplace_back("PAGEWERK", PAGEWERK_BINARY);
    for (auto& [name, value] : environment) {
      if (name == "LC_ALL") value = c.locale;
    }
    screen.start("exec \"$PAGEWERK\"", environment, screen.scratch());
    ASSERT_TRUE(screen.waitFor("Choice?")) << screen.text();
    // One burst, as a paste gives it, Enter with it.
    screen.sendBytes(c.bytes + "\r");
    ASSERT_TRUE(screen.waitFor("Redo from start")) << screen.text();
    EXPECT_EQ(screen.row(12), c.shown) << screen.text();
    screen.type("5");
    screen.press("Enter");
    EXPECT_EQ(screen.waitForExit(), 0) << screen.text();
  }
}

TEST_F(TerminalScreen, AltWithALetterRingsTheBellAndEscDoesNot) {
  startProgram();
  tmux.type("12");
  tmux.press("Escape");
  ASSERT_TRUE(tmux.waitForGone("Choice? 12")) << tmux.text();
  EXPECT_EQ(tmux.query("#{window_bell_flag}"), "0");
  tmux.press("M-x");
  EXPECT_TRUE(tmux.waitForQuery("#{window_bell_flag}", "1"));
  EXPECT_EQ(tmux.row(12), "Choice?");
  answer("5");
  EXPECT_EQ(tmux.waitForExit(), 0) << tmux.text();
}

// Terminating signals end the program its normal way; crash signals put the
// terminal back from the handler and then kill the program as they would.
TEST_F(TerminalScreen, SignalsGiveTheTerminalBack) {
  for (const char* signal : {"TERM", "HUP", "INT", "SEGV", "ABRT", "BUS", "FPE", "ILL", "QUIT"}) {
    SCOPED_TRACE(signal);
    TmuxScreen screen;
    auto environment = programEnvironment(screen);
    environment.emplace_back("PAGEWERK", PAGEWERK_BINARY);
    screen.start("stty -g > before; sh -c 'echo $$ > pid; exec \"$PAGEWERK\"'; status=$?; stty -g > after; exit $status",
                 environment, screen.scratch());
    ASSERT_TRUE(screen.waitFor("Choice?")) << screen.text();
    const std::string kill = std::string("kill -") + signal + " $(cat " + shellQuoted((screen.scratch() / "pid").string()) + ")";
    ASSERT_EQ(std::system(kill.c_str()), 0);
    const auto status = screen.waitForExit();
    ASSERT_TRUE(status.has_value()) << screen.text();
    if (std::string(signal) == "TERM" || std::string(signal) == "HUP" || std::string(signal) == "INT") {
      EXPECT_EQ(status, 0);
    } else {
      EXPECT_GT(*status, 128) << "the program should die of the signal";
    }
    EXPECT_EQ(screen.query("#{alternate_on}"), "0");
    EXPECT_EQ(fileText(screen.scratch() / "after"), fileText(screen.scratch() / "before"));
  }
}

}  // namespace
}  // namespace pagewerk::testing
