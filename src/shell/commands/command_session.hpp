#pragma once
// What a command runs in: the settings of the environment with the
// command's options over them, a session on a terminal without screen or
// keys, the printer line's opener, and standard error.

#include <memory>
#include <string>
#include <variant>

#include "console/clock.hpp"
#include "console/session.hpp"
#include "console/terminal/headless_terminal.hpp"
#include "printer/line/printer_line_opener.hpp"
#include "printer/ports/serial_port.hpp"
#include "shell/commands/command_options.hpp"
#include "shell/commands/host_files.hpp"
#include "shell/commands/standard_error.hpp"

namespace pagewerk {

struct CommandSession {
  CommandSession(std::unique_ptr<SignalWatch> signals, Settings settings, std::unique_ptr<SerialPortFactory> ports);

  HeadlessTerminal terminal;
  SteadyClock clock;
  Session session;
  std::unique_ptr<SerialPortFactory> ports;
  PrinterLineOpener printerLine;
  SignalAwareWait streamWait;
  StandardError errors;
  // Standard output was closed when the command started.
  bool outputClosed = false;
};

// The session for a request, or the line that says why the settings cannot
// be used (exit status 2).
std::variant<std::unique_ptr<CommandSession>, std::string> openCommandSession(const CommandRequest& request);

}  // namespace pagewerk
