#include "console/terminal/curses_terminal.hpp"

#include <langinfo.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

#define NCURSES_WIDECHAR 1
#include <curses.h>

#include "console/cp437.hpp"

namespace pagewerk {

namespace {

// Ncurses waits a whole second after Esc by default to see whether a key
// sequence follows; sequences from a terminal arrive together, so a short
// wait tells them from a lone Esc without making Esc feel slow.
constexpr int escapeDelayMs = 25;

constexpr std::string_view tooSmallNotice = "Please make the window at least 80 columns wide and 24 rows high";

// 80x24 is what most terminal emulators open with, and a VT100's size: one
// row short, the screen is shown 24 rows at a time, those that hold the cursor.
constexpr int fewestRows = ScreenModel::rows - 1;

std::string capability(const char* name) {
  char* value = tigetstr(const_cast<char*>(name));
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
  return value;
}

// The code ncurses reports for a Ctrl-modified key that the terminfo entry
// names; 0 where it names none (the sequence then reaches KeyDecoder as
// characters, which knows the common ones).
int keyCodeOf(const char* name) {
  const std::string sequence = capability(name);
  if (sequence.empty()) return 0;
  const int code = key_defined(sequence.c_str());
  return code > 0 ? code : 0;
}

ModifiedKeyCodes modifiedKeyCodes() {
  ModifiedKeyCodes codes;
  codes.ctrlLeft = keyCodeOf("kLFT5");
  codes.ctrlRight = keyCodeOf("kRIT5");
  codes.ctrlHome = keyCodeOf("kHOM5");
  codes.ctrlEnd = keyCodeOf("kEND5");
  codes.ctrlPageDown = keyCodeOf("kNXT5");
  return codes;
}

bool localeIsUtf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

// Every key must reach the program: Ctrl-C, Ctrl-Z and Ctrl-\ are keys here,
// not signals; Ctrl-S and Ctrl-Q are not flow control; Ctrl-V and Ctrl-O are
// not taken by the line discipline.
void makeEveryKeyAKey(int tty) {
  termios mode{};
  if (tcgetattr(tty, &mode) != 0) return;
  mode.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR);
  mode.c_lflag &= ~static_cast<tcflag_t>(ISIG | IEXTEN | ICANON | ECHO);
  tcsetattr(tty, TCSANOW, &mode);
  def_prog_mode();
}

// The notice broken between words, so that it can be read whole in a
// window far narrower than its one line.
void showWrapped(std::string_view text, int width, int height) {
  int row = 0;
  int column = 0;
  while (!text.empty() && row < height) {
    const std::size_t space = text.find(' ');
    const std::string_view word = text.substr(0, space);
    text = space == std::string_view::npos ? std::string_view{} : text.substr(space + 1);
    const int length = static_cast<int>(word.size());
    if (column > 0 && column + 1 + length > width) {
      ++row;
      column = 0;
      if (row >= height) break;
    }
    if (column > 0) ++column;
    mvaddnstr(row, column, word.data(), std::max(0, std::min(length, width - column)));
    column += length;
  }
}

// Marks the time ncurses may be writing to the terminal, so that a signal
// can take the output away from a write that a stalled terminal holds up.
class TerminalWrite {
 public:
  TerminalWrite(SignalWatch& signals, std::FILE* output) : signals_(signals) { signals_.writing(fileno(output)); }
  ~TerminalWrite() { signals_.writingDone(); }
  TerminalWrite(const TerminalWrite&) = delete;
  TerminalWrite& operator=(const TerminalWrite&) = delete;

 private:
  SignalWatch& signals_;
};

bool takesBytes(int output, int waitMs) {
  pollfd watched{output, POLLOUT, 0};
  return poll(&watched, 1, waitMs) == 1 && (watched.revents & POLLOUT) != 0;
}

}  // namespace

std::unique_ptr<CursesTerminal> CursesTerminal::open(std::unique_ptr<SignalWatch>& signals, CursesEnds ends) {
  termios original{};
  if (tcgetattr(ends.input, &original) != 0) return nullptr;
  const bool unicode = localeIsUtf8();
  // ncurses reads and writes through stdio streams of its own; they are
  // copies of the descriptors, so closing them leaves ours open.
  Host host{nullptr, fdopen(dup(ends.input), "r"), fdopen(dup(ends.output), "w")};
  if (host.input == nullptr || host.output == nullptr) {
    // Out of descriptors before anything was drawn: no way to run on this terminal.
    const int error = errno;
    if (host.input != nullptr) std::fclose(host.input);
    if (host.output != nullptr) std::fclose(host.output);
    throw std::runtime_error(std::string("cannot take over the terminal: ") + std::strerror(error));
  }
  // The signal handlers are already in place, so ncurses leaves SIGINT and
  // SIGTERM to them; it keeps SIGWINCH for itself and reports KEY_RESIZE.
  host.handle = newterm(ends.terminalType, host.output, host.input);
  if (host.handle == nullptr) {
    std::fclose(host.input);
    std::fclose(host.output);
    return nullptr;
  }
  set_term(host.handle);
  // A terminal that cannot place the cursor (TERM=dumb, an editor's shell
  // buffer) would show the screen as one run-on line: it gets the transcript.
  if (capability("cup").empty()) {
    endwin();
    delscreen(host.handle);
    std::fclose(host.input);
    std::fclose(host.output);
    tcsetattr(ends.input, TCSANOW, &original);
    return nullptr;
  }
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  set_escdelay(escapeDelayMs);
  wtimeout(stdscr, 0);
  makeEveryKeyAKey(ends.input);
  const std::string leave = capability("rmcup") + capability("cnorm") + capability("sgr0");
  signals->protectTerminal(ends.input, original, leave);
  return std::unique_ptr<CursesTerminal>(
      new CursesTerminal(std::move(signals), ends, host, original, unicode, modifiedKeyCodes()));
}

CursesTerminal::CursesTerminal(std::unique_ptr<SignalWatch> signals, CursesEnds ends, Host host,
                               const termios& original, bool unicode, ModifiedKeyCodes modified)
    : signals_(std::move(signals)), ends_(ends), host_(host), original_(original), unicode_(unicode),
      decoder_(modified) {
  wanted_.fill(' ');
  redrawAfterResize();
}

CursesTerminal::~CursesTerminal() {
  // A terminal that stalled while a signal came gets its screen back (the
  // alternate one left) if it takes bytes again by now; its mode it gets
  // back in any case.
  if (signals_->outputAbandoned() && takesBytes(ends_.output, 200)) ::dup2(ends_.output, fileno(host_.output));
  {
    const TerminalWrite writing(*signals_, host_.output);
    endwin();
  }
  delscreen(host_.handle);
  std::fclose(host_.input);
  std::fclose(host_.output);
  tcsetattr(ends_.input, TCSANOW, &original_);
  signals_->releaseTerminal();
}

void CursesTerminal::drawCell(int index) {
  const int row = index / ScreenModel::columns - (firstShownRow_ - 1);
  const int column = index % ScreenModel::columns;
  if (row < 0 || row >= LINES) return;
  const std::uint8_t code = wanted_[static_cast<std::size_t>(index)];
  if (unicode_) {
    const wchar_t glyph[2] = {static_cast<wchar_t>(cp437ToUnicode(code)), L'\0'};
    cchar_t cell;
    setcchar(&cell, glyph, A_NORMAL, 0, nullptr);
    mvadd_wch(row, column, &cell);
  } else {
    mvaddch(row, column, static_cast<chtype>(static_cast<unsigned char>(cp437ToAscii(code))));
  }
}

void CursesTerminal::draw() {
  if (tooSmall_) return;
  const int firstRow = LINES < ScreenModel::rows && cursorRow_ == ScreenModel::rows ? 2 : 1;
  if (firstRow != firstShownRow_) {
    // Every row moves by one: all of it is drawn again.
    firstShownRow_ = firstRow;
    shownValid_ = false;
    clear();
  }
  for (int i = 0; i < cellCount; ++i) {
    const auto at = static_cast<std::size_t>(i);
    if (!shownValid_ || shown_[at] != wanted_[at]) {
      drawCell(i);
      shown_[at] = wanted_[at];
    }
  }
  shownValid_ = true;
  move(cursorRow_ - firstShownRow_, cursorColumn_ - 1);
  curs_set(1);
  refresh();
}

void CursesTerminal::redrawAfterResize() {
  const TerminalWrite writing(*signals_, host_.output);
  tooSmall_ = LINES < fewestRows || COLS < ScreenModel::columns;
  shownValid_ = false;
  clear();
  if (tooSmall_) {
    curs_set(0);
    showWrapped(tooSmallNotice, COLS, LINES);
    refresh();
    return;
  }
  draw();
}

void CursesTerminal::present(const ScreenModel& screen) {
  for (int row = 1; row <= ScreenModel::rows; ++row) {
    for (int column = 1; column <= ScreenModel::columns; ++column) {
      wanted_[static_cast<std::size_t>((row - 1) * ScreenModel::columns + column - 1)] = screen.cell(row, column);
    }
  }
  cursorRow_ = screen.cursorRow();
  cursorColumn_ = screen.cursorColumn();
  const TerminalWrite writing(*signals_, host_.output);
  for (; bellsRung_ < screen.bellCount(); ++bellsRung_) beep();
  bellsRung_ = screen.bellCount();
  draw();
}

// Takes one input that has already arrived (ncurses may hold some of its own,
// left over from a key sequence it could not match). False when there is none.
bool CursesTerminal::takeWaitingInput() {
  // Bytes, not wget_wch's characters: on a byte that does not decode,
  // wget_wch reads on and throws away what came after it, Enter included.
  const int input = wgetch(stdscr);
  if (input == ERR) return false;
  const auto now = std::chrono::steady_clock::now();
  if (input == KEY_RESIZE) {
    redrawAfterResize();
    return true;
  }
  const HostInput host = input >= KEY_MIN ? HostInput::keyCode(input) : HostInput::byte(static_cast<std::uint8_t>(input));
  for (const KeyEvent& key : decoder_.feed(host, now)) pending_.push_back(key);
  return true;
}

bool CursesTerminal::waitForInput(std::optional<TimePoint> until) {
  pollfd watched[2] = {{ends_.input, POLLIN, 0}, {signals_->wakeFd(), POLLIN, 0}};
  if (poll(watched, 2, pollTimeoutUntil(until)) <= 0) return true;
  // A terminal that has gone away stays "ready" for ever without a byte to read.
  return (watched[0].revents & (POLLHUP | POLLERR | POLLNVAL)) == 0;
}

std::optional<KeyEvent> CursesTerminal::readKey(std::optional<TimePoint> deadline) {
  for (;;) {
    if (!pending_.empty()) {
      const KeyEvent key = pending_.front();
      pending_.pop_front();
      return key;
    }
    if (signals_->terminationRequested()) return std::nullopt;
    if (hungUp_) return KeyEvent::special(KeyCode::endOfInput);
    if (takeWaitingInput()) continue;
    const auto now = std::chrono::steady_clock::now();
    for (const KeyEvent& key : decoder_.expire(now)) pending_.push_back(key);
    if (!pending_.empty()) continue;
    if (deadline && now >= *deadline) return std::nullopt;
    std::optional<TimePoint> until = deadline;
    if (auto held = decoder_.expiry(); held && (!until || *held < *until)) until = held;
    if (!waitForInput(until) && !takeWaitingInput()) {
      hungUp_ = true;
    }
  }
}

}  // namespace pagewerk
