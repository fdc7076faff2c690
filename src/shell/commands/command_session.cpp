#include "shell/commands/command_session.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "console/settings.hpp"
#include "printer/ports/printer_address.hpp"
#include "printer/ports/serial_port_choice.hpp"

namespace pagewerk {

namespace {

struct Override {
  const char* variable;
  const char* option;
  const std::optional<std::string>& value;
};

// An option stands for its setting: it goes in the environment, where the
// settings read it (and a converter the program starts sees the same), and
// a refusal names the option the user typed instead of the variable.
std::string refusalNaming(std::string message, const std::vector<Override>& overrides) {
  for (const Override& given : overrides) {
    if (given.value && message.starts_with(given.variable)) {
      return std::string(given.option) + message.substr(std::string(given.variable).size());
    }
  }
  return message;
}

// A standard stream that was closed when we started is given /dev/null, so
// that no file the command opens takes its number; true when it was closed.
bool takeIfClosed(int stream) {
  if (::fcntl(stream, F_GETFD) != -1 || errno != EBADF) return false;
  const int opened = ::open("/dev/null", stream == STDIN_FILENO ? O_RDONLY : O_WRONLY);
  if (opened >= 0 && opened != stream) ::close(opened);
  return true;
}

}  // namespace

CommandSession::CommandSession(std::unique_ptr<SignalWatch> signals, Settings settings,
                               std::unique_ptr<SerialPortFactory> serialPorts)
    : terminal(std::move(signals)),
      session(terminal, clock, std::move(settings)),
      ports(std::move(serialPorts)),
      printerLine(session, *ports),
      streamWait(terminal) {
  session.devices = &printerLine;
}

std::variant<std::unique_ptr<CommandSession>, std::string> openCommandSession(const CommandRequest& request) {
  takeIfClosed(STDIN_FILENO);
  const bool outputClosed = takeIfClosed(STDOUT_FILENO);
  takeIfClosed(STDERR_FILENO);
  const std::vector<Override> overrides = {
      {"PAGEWERK_COM1", "--port", request.port},
      {"PAGEWERK_TEXT_ENCODING", "--encoding", request.encoding},
      {"PAGEWERK_PDF", "--pdf", request.pdf},
  };
  for (const Override& given : overrides) {
    if (given.value) ::setenv(given.variable, given.value->c_str(), 1);
  }
  Settings settings;
  try {
    settings = settingsFromEnvironment(std::filesystem::current_path());
  } catch (const std::exception& problem) {
    return refusalNaming(problem.what(), overrides);
  }
  std::unique_ptr<SerialPortFactory> ports;
  try {
    ports = serialPortFactoryFor(parsePrinterAddress(settings.com1Device));
  } catch (const std::invalid_argument& problem) {
    return std::string(request.port ? "--port" : "PAGEWERK_COM1") +
           " must be a device path, rfc2217://HOST:PORT or socket://HOST:PORT: " + problem.what() + ".";
  }
  std::unique_ptr<SignalWatch> signals;
  try {
    signals = std::make_unique<SignalWatch>();
  } catch (const std::exception& problem) {
    return std::string("cannot start: ") + problem.what();
  }
  auto command = std::make_unique<CommandSession>(std::move(signals), std::move(settings), std::move(ports));
  command->outputClosed = outputClosed;
  return command;
}

}  // namespace pagewerk
