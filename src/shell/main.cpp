// pagewerk: prints plain text on a serial PostScript printer, or writes the
// same PostScript to a file, from a menu on a 25x80 text screen, or as one
// command from the shell.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/clock.hpp"
#include "console/terminal/host_terminal.hpp"
#include "console/session.hpp"
#include "console/settings.hpp"
#include "printer/line/printer_line_opener.hpp"
#include "printer/ports/serial_port_choice.hpp"
#include "shell/command_line.hpp"
#include "shell/commands/run_command.hpp"
#include "shell/program.hpp"

int main(int argc, char** argv) {
  using namespace pagewerk;
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  // With a command word: that one operation on host files, and its status.
  if (namesCommand(arguments)) return runCommand(arguments);
  if (const auto answer = answerCommandLine(arguments)) {
    std::fputs(answer->output.c_str(), stdout);
    std::fputs(answer->errors.c_str(), stderr);
    return answer->exitStatus;
  }
  Settings settings;
  try {
    settings = settingsFromEnvironment(std::filesystem::current_path());
  } catch (const std::exception& problem) {
    std::fprintf(stderr, "pagewerk: %s\n", problem.what());
    return 2;
  }
  std::unique_ptr<SerialPortFactory> serialPorts;
  try {
    serialPorts = serialPortFactoryFor(parsePrinterAddress(settings.com1Device));
  } catch (const std::invalid_argument& problem) {
    std::fprintf(stderr,
                 "pagewerk: PAGEWERK_COM1 must be a device path, rfc2217://HOST:PORT or socket://HOST:PORT: %s.\n",
                 problem.what());
    return 2;
  }
  std::unique_ptr<Terminal> terminal;
  try {
    terminal = openHostTerminal();
  } catch (const std::exception& problem) {
    // Nothing has been drawn and the terminal is as it was: one line says why.
    std::fprintf(stderr, "pagewerk: cannot start: %s\n", problem.what());
    return 2;
  }
  SteadyClock clock;
  Session session(*terminal, clock, std::move(settings));
  PrinterLineOpener printerLine(session, *serialPorts);
  session.devices = &printerLine;
  return runProgram(session);
}
