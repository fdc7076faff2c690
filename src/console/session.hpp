#pragma once
// The program-wide state, created once by main (or by a test) and passed down
// by reference: screen, keyboard queue, channel table, error trap, clock,
// settings, and the seams to the host.

#include "console/files/channel.hpp"
#include "console/files/channel_table.hpp"
#include "console/clock.hpp"
#include "console/error_trap.hpp"
#include "console/signal_aware_wait.hpp"
#include "console/terminal/keyboard.hpp"
#include "console/screen/screen_model.hpp"
#include "console/settings.hpp"

#include <optional>
#include <string>
#include "console/terminal/terminal.hpp"

namespace pagewerk {

// What the printer said of itself, kept for the jobs after it while the
// printer line stays the same one; the printer layer keeps and forgets it.
struct KnownPrinter {
  std::string line;  // the PAGEWERK_COM1 it was learnt through
  std::optional<int> languageLevel;
};

class Session {
 public:
  Session(Terminal& terminal, Clock& clock, Settings settings)
      : terminal(terminal), clock(clock), settings(std::move(settings)), keyboard(terminal, clock), hostWait(terminal) {
    screen.setListener(terminal.transcript());
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Brings the terminal up to date with the screen model.
  void present() { terminal.present(screen); }
  bool redirected() const { return terminal.inputRedirected() || terminal.outputRedirected(); }
  // Nothing is drawn: the screen's characters run as a transcript (to a
  // file or pipe, or on a terminal that gets no screen), where moving the
  // cursor writes nothing.
  bool screenIsTranscript() const { return terminal.outputRedirected() || terminal.transcript() != nullptr; }

  Terminal& terminal;
  Clock& clock;
  Settings settings;
  ScreenModel screen;
  Keyboard keyboard;
  ChannelTable channels;
  ErrorTrap trap;
  // Reads of the drives' files wait here, where a terminating signal ends them.
  SignalAwareWait hostWait;
  DeviceOpener* devices = nullptr;  // installed by the layer that reaches the printer
  KnownPrinter knownPrinter;
};

}  // namespace pagewerk
