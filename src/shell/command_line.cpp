/*
 * Turns the program's arguments into finished text and an exit status, and prints nothing itself.
 * answerCommandLine checks the arguments, then picks the version line or the text from usage().
 * That text is put together anew on each call from fixed literals, commandList(), the values of a
 * default Settings object and the encoding found for the locale.
 */
#include "shell/command_line.hpp"

#include <cstdlib>

#include "console/settings.hpp"
#include "shell/commands/command_help.hpp"

namespace pagewerk {

namespace {

// Set by the build from the project's version.
constexpr const char* version = PAGEWERK_VERSION;

// An exit status of 2 is the shell's "wrong usage", as for a refused setting.
constexpr int usageRefused = 2;

// The encoding the locale gives, named as the setting names it, when the
// setting leaves the choice to the locale.
std::string localeEncoding() {
  // A variable that is set but empty counts as not set. With a value in it the result is empty and
  // the help reads "the locale's)"; without one, ", here " and the encoding's name come before the
  // bracket.
  const char* setting = std::getenv("PAGEWERK_TEXT_ENCODING");
  if (setting != nullptr && *setting != '\0') return "";
  return std::string(", here ") + std::string(textEncodingName(localeTextEncoding()));
}

// The defaults come from the settings themselves, so the help cannot drift
// from what the program does without them.
std::string usage() {
  // A default-constructed object, not the session's settings: the port and password shown stay the
  // defaults even when the environment overrides them.
  const Settings defaults;
  return std::string(
    "Usage: pagewerk [--help | --version]\n"
    "       pagewerk COMMAND [OPTION...] [FILE...]\n"
    "\n"
    "Converts plain text files to PostScript files, prints them on a PostScript\n"
    "printer on the first serial port, sends PostScript files to it and resets\n"
    "it, from a menu on a 25x80 text screen. With standard input or output\n"
    "redirected it reads its keys from standard input and writes the screen's\n"
    "text to standard output.\n"
    "\n") + commandList() + "\n" +
    "Settings, from the environment (a command's options override them):\n" +
    "  PAGEWERK_COM1      the printer's serial port: a host device,\n"
    "                     rfc2217://HOST:PORT (a serial device server) or\n"
    "                     socket://HOST:PORT (a raw TCP port) (default " + defaults.com1Device + ")\n" +
    "  PAGEWERK_PASSWORD  the printer's job-server password, 1 to 9 digits\n"
    "                     (default " + defaults.exitServerPassword + ")\n" +
    "  PAGEWERK_TEXT_ENCODING\n"
    "                     the text files' character set: bytes (each as it is),\n"
    "                     utf-8, cp437, latin1 or cp1252; a file of plain ASCII is\n"
    "                     printed as it is (default: the locale's" + localeEncoding() + ")\n" +
    "  PAGEWERK_LONG_LINES\n"
    "                     wrap a line longer than its column into the next line, or\n"
    "                     run it past the edge (default wrap)\n"
    "  PAGEWERK_PDF       what choice 3 does with a PDF: level2 or level1 converts it\n"
    "                     to PostScript with pdftops, gs-level2 with Ghostscript, raw\n"
    "                     sends it unchanged (default level2)\n"
    "  PAGEWERK_LINE_COMPRESSION\n"
    "                     off, auto (ask the printer its language level), lzw\n"
    "                     (level 2) or flate (level 3) (default: auto for a PDF,\n"
    "                     off otherwise)\n"
    "  PAGEWERK_DRIVE_A ... PAGEWERK_DRIVE_Z\n"
    "                     the host directory a drive letter stands for (default: C\n"
    "                     is the directory pagewerk starts in, no other drive)\n"
    "\n"
    "  --help     show this text\n"
    "  --version  show the version\n"
    "\n"
    "More in the manual page, pagewerk(1).\n";
}

}  // namespace

std::optional<CommandLineAnswer> answerCommandLine(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return std::nullopt;
  // The whole line is checked before anything is answered, so "--version x" is refused with status
  // 2 and names x instead of showing the version.
  for (const std::string& argument : arguments) {
    if (argument != "--help" && argument != "-h" && argument != "--version") {
      return CommandLineAnswer{usageRefused, "",
                               "pagewerk: unknown command or argument '" + argument + "'; see pagewerk --help\n"};
    }
  }
  // Past the check, the first argument alone decides: "--version --help" shows the version,
  // "--help --version" and "-h" show the help.
  if (arguments.front() != "--version") return CommandLineAnswer{0, usage(), ""};
  return CommandLineAnswer{0, std::string("pagewerk ") + version + "\n", ""};
}

}  // namespace pagewerk
