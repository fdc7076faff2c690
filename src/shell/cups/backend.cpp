/*
 * Lists printers when run with no arguments, and otherwise takes one print job from its arguments
 * to an exit status. runBackend settles the device, the settings and the copy count before it
 * builds the terminal, the session and the reporter, so a configuration found not to work ends
 * with stop before any channel is opened. sendCopies then puts the input on its channel and sends
 * it, once per copy. All copies share one session and one reporter, and a Failure thrown while
 * sending is turned into a status there.
 */
#include "shell/cups/backend.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <variant>

#include "console/clock.hpp"
#include "console/failure.hpp"
#include "console/files/channels.hpp"
#include "console/session.hpp"
#include "console/settings.hpp"
#include "console/terminal/headless_terminal.hpp"
#include "console/terminal/signal_watch.hpp"
#include "printer/line/printer_line_opener.hpp"
#include "printer/ports/serial_port_choice.hpp"
#include "printer/ports/system_console.hpp"
#include "printer/printer_job.hpp"
#include "printer/send_postscript_file.hpp"
#include "shell/commands/host_files.hpp"
#include "shell/cups/backend_output.hpp"
#include "shell/cups/backend_reporter.hpp"
#include "shell/cups/device_discovery.hpp"
#include "shell/cups/device_uri.hpp"

namespace pagewerk {

namespace {

constexpr const char* usage = "Usage: pagewerk job-id user title copies options [file]";

// CUPS's backend arguments: JOB USER TITLE COPIES OPTIONS, and FILE.
constexpr std::size_t argumentsWithoutFile = 6;
constexpr std::size_t copiesArgument = 4;
constexpr std::size_t fileArgument = 6;

std::optional<std::string> variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

// A whole number from 1 to limit; nothing for anything else.
std::optional<int> positiveNumber(const std::string& text, int limit) {
  // Nine digits at most keep stoi from overflowing: 999999999 still fits a 32-bit int. A sign, a
  // space or a decimal point is refused here, 0 by the range check below.
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  const int value = std::stoi(text);
  if (value < 1 || value > limit) return std::nullopt;
  return value;
}

BackendStatus discover() {
  DiscoveryPlaces places;
  if (const auto folder = variable(deviceFolderVariable)) places.devices = *folder;
  for (const auto& device : discoverSerialDevices(places)) std::printf("%s\n", discoveryLine(device).c_str());
  std::printf("%s\n", networkDiscoveryLine().c_str());
  std::fflush(stdout);
  return BackendStatus::ok;
}

// CUPS puts the device URI in DEVICE_URI and in the program's name.
std::string deviceUriOf(const std::vector<std::string>& arguments) {
  if (const auto uri = variable("DEVICE_URI")) return *uri;
  return arguments.front();
}

// Why a device path can never be this queue's printer line; nothing when
// it may be (or is simply not there yet: an adapter that is unplugged).
std::optional<std::string> unusableDevice(const std::string& path) {
  // Asked first, because a console is a character device too and would pass the type check below.
  if (namesSystemConsole(path)) return "it is the system console";
  struct stat device {};
  if (::stat(path.c_str(), &device) != 0) return std::nullopt;
  if (!S_ISCHR(device.st_mode)) return "it is not a serial device";
  if (::access(path.c_str(), R_OK | W_OK) != 0 && (errno == EACCES || errno == EPERM)) {
    return "the backend may not open it: CUPS runs it as root only when its mode is 0700 (owner root)";
  }
  return std::nullopt;
}

// An unset variable gives the default silently; a bad one gives it with a DEBUG line. 45 waits 45
// seconds, while 0, 3601 or 1.5 waits defaultRetrySeconds.
Milliseconds retryInterval(const BackendOutput& output) {
  int seconds = defaultRetrySeconds;
  if (const auto text = variable(retryVariable)) {
    if (const auto given = positiveNumber(*text, 3600)) {
      seconds = *given;
    } else {
      output.line(std::string("DEBUG: ") + retryVariable + " is not a number of seconds from 1 to 3600; taking " +
                  std::to_string(defaultRetrySeconds));
    }
  }
  return std::chrono::seconds(seconds);
}

// The job's input on channel 1, as choice 3 reads its file: in binary mode.
// Standard input is the filters' pipe: a cancel ends a read that waits on it
// (the wait outlives the channel, which keeps it).
bool installInput(Session& session, SignalAwareWait& wait, const std::optional<std::string>& file,
                  const BackendOutput& output) {
  auto opened = openCommandInputs({file.value_or("-")});
  if (const auto* refusal = std::get_if<std::string>(&opened)) {
    output.line("ERROR: The job's file cannot be read: " + *refusal);
    return false;
  }
  // Another overload, chosen by its arguments, not a recursion. One name was asked for, so the
  // first input is the one to install.
  installInput(session, std::get<std::vector<CommandInput>>(opened).front(), ChannelMode::binary, wait);
  return true;
}

// A number without a row, or whose row has no fatalText, still reads as something: 999 without a
// row gives "Error (999)".
std::string failureText(std::int16_t number) {
  const FailureRow* row = failureRow(number);
  return (row != nullptr && !row->fatalText.empty() ? std::string(row->fatalText) : std::string("Error")) + " (" +
         std::to_string(number) + ")";
}

BackendStatus sendCopies(Session& session, SignalAwareWait& wait, BackendReporter& reporter,
                         const std::optional<std::string>& file, int copies, const BackendOutput& output) {
  try {
    for (int copy = 1; copy <= copies; ++copy) {
      if (copies > 1) output.line("INFO: Copy " + std::to_string(copy) + " of " + std::to_string(copies));
      // Opened anew for each copy so that each one reads from the start; more than one copy occurs
      // only with a file, which can be opened again.
      if (!installInput(session, wait, file, output)) return BackendStatus::failed;
      if (!sendPostScriptJob(session, reporter)) return BackendStatus::failed;
    }
  } catch (const Failure& failure) {
    // Kind::failure is an error of the line and is named with its number; any other kind is told
    // as a stop. Both end as failed, and copies still to come are not sent.
    if (failure.kind() == Failure::Kind::failure) {
      output.line("ERROR: The printer line failed: " + failureText(failure.number()));
    } else {
      output.line("INFO: The job was stopped before it went out whole");
    }
    dropAllChannels(session);
    reporter.jobOver();
    return BackendStatus::failed;
  }
  reporter.jobOver();
  // Sending every copy is not enough for ok: a PostScript error the printer reported makes the job
  // failed.
  return reporter.jobFailed() ? BackendStatus::failed : BackendStatus::ok;
}

}  // namespace

BackendStatus runBackend(const std::vector<std::string>& arguments, int backChannel) {
  const BackendOutput output(backChannel);
  if (arguments.size() <= 1) return discover();
  if (arguments.size() != argumentsWithoutFile && arguments.size() != argumentsWithoutFile + 1) {
    output.line(usage);
    return BackendStatus::failed;
  }

  const std::string uri = deviceUriOf(arguments);
  DeviceUri device;
  try {
    device = parseDeviceUri(uri);
  } catch (const std::invalid_argument& refusal) {
    // Parsing threw, so device was not filled in and has no shown form to print; the raw URI goes
    // out with its query cut off.
    output.line("ERROR: The device URI " + uriWithoutQuery(uri) + " cannot be used: " + refusal.what());
    return BackendStatus::stop;
  }
  if (device.address.kind == PrinterAddress::Kind::devicePath) {
    if (const auto reason = unusableDevice(device.address.path)) {
      output.line("ERROR: The device URI " + device.shown + " cannot be used: " + *reason);
      return BackendStatus::stop;
    }
  }

  Settings settings;
  try {
    settings = settingsFromEnvironment(std::filesystem::current_path());
  } catch (const std::exception& refusal) {
    output.line(std::string("ERROR: ") + refusal.what());
    return BackendStatus::stop;
  }
  if (device.password) settings.exitServerPassword = *device.password;
  // Cuts off the scheme and its colon: a scheme of 8 letters takes 9 characters. Built from the
  // form meant for messages, not from the raw URI.
  settings.com1Device = device.shown.substr(deviceUriScheme.size() + 1);

  const std::optional<std::string> file =
      arguments.size() > fileArgument ? std::optional<std::string>(arguments[fileArgument]) : std::nullopt;
  // Without a file the filters have made the copies already.
  const int copies = file ? positiveNumber(arguments[copiesArgument], 9999).value_or(1) : 1;
  const Milliseconds retry = retryInterval(output);

  // Declared outside the try so that it lives to the end of the function, since the wait and the
  // session are built on it. A failure here is not laid to the queue's configuration, so the
  // status is failed and not stop.
  std::unique_ptr<HeadlessTerminal> terminal;
  try {
    terminal = std::make_unique<HeadlessTerminal>(std::make_unique<SignalWatch>());
  } catch (const std::exception& problem) {
    output.line(std::string("ERROR: The backend cannot start: ") + problem.what());
    return BackendStatus::failed;
  }
  const std::unique_ptr<SerialPortFactory> ports = serialPortFactoryFor(device.address);
  // Made before the session, whose input channel holds on to it.
  SignalAwareWait wait(*terminal);
  SteadyClock clock;
  Session session(*terminal, clock, std::move(settings));
  PrinterLineOpener printerLine(session, *ports);
  // The opener is built from the session and the session points back to the opener, so the link is
  // made once both exist and before sendCopies starts sending.
  session.devices = &printerLine;
  BackendReporter reporter(session, output, device.shown, retry);
  output.line("DEBUG: pagewerk " PAGEWERK_VERSION " sends job " + arguments[1] + " to " + device.shown + ", " +
              std::to_string(copies) + (copies == 1 ? " copy" : " copies"));
  return sendCopies(session, wait, reporter, file, copies, output);
}

}  // namespace pagewerk
