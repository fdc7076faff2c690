#pragma once
// The screen on a real terminal through ncursesw: the alternate screen, the
// model drawn at the top left, only the cells that changed sent again, keys
// decoded by KeyDecoder. The terminal's mode is saved first and given back
// when the object goes (and, through SignalWatch, on a crash).

#include <termios.h>

#include <array>
#include <cstdio>
#include <cstdint>
#include <deque>
#include <memory>

#include "console/terminal/key_decoder.hpp"
#include "console/terminal/signal_watch.hpp"
#include "console/terminal/terminal.hpp"

struct screen;  // ncurses' SCREEN

namespace pagewerk {

// The terminal's two ends; the program uses standard input and output, tests
// a pseudo-terminal with a terminal type of their choosing.
struct CursesEnds {
  int input = 0;
  int output = 1;
  const char* terminalType = nullptr;  // TERM when null
};

class CursesTerminal final : public Terminal {
 public:
  // Takes over the terminal; nothing when the terminal type cannot be driven
  // (the caller falls back to a plain stream). The watch is taken only on
  // success. Glyphs are Unicode when the locale (set by the caller) is UTF-8.
  static std::unique_ptr<CursesTerminal> open(std::unique_ptr<SignalWatch>& signals, CursesEnds ends = {});
  ~CursesTerminal() override;
  CursesTerminal(const CursesTerminal&) = delete;
  CursesTerminal& operator=(const CursesTerminal&) = delete;

  void present(const ScreenModel& screen) override;
  std::optional<KeyEvent> readKey(std::optional<TimePoint> deadline) override;
  bool inputRedirected() const override { return false; }
  bool outputRedirected() const override { return false; }
  bool terminationRequested() const override { return signals_->terminationRequested(); }
  SignalWatch* signalWatch() const override { return signals_.get(); }

 private:
  struct Host {
    ::screen* handle;
    std::FILE* input;
    std::FILE* output;
  };
  CursesTerminal(std::unique_ptr<SignalWatch> signals, CursesEnds ends, Host host, const termios& original,
                 bool unicode, ModifiedKeyCodes modified);
  bool takeWaitingInput();
  // False when the terminal has hung up.
  bool waitForInput(std::optional<TimePoint> until);
  void redrawAfterResize();
  void draw();
  void drawCell(int index);

  static constexpr int cellCount = ScreenModel::rows * ScreenModel::columns;

  std::unique_ptr<SignalWatch> signals_;
  CursesEnds ends_;
  Host host_;
  termios original_;
  bool unicode_;
  KeyDecoder decoder_;
  std::deque<KeyEvent> pending_;

  // What the program wants shown, and what the terminal shows now.
  std::array<std::uint8_t, cellCount> wanted_{};
  std::array<std::uint8_t, cellCount> shown_{};
  bool shownValid_ = false;
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
  unsigned bellsRung_ = 0;
  bool tooSmall_ = false;
  // The model's row shown on the terminal's first: 1, or 2 on a terminal of
  // 24 rows while the cursor is on the model's row 25.
  int firstShownRow_ = 1;
  bool hungUp_ = false;
};

}  // namespace pagewerk
