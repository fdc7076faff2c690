#pragma once
// The command line of a command run from the shell: the command word, its
// options and its files, read into a request or refused with the one line
// that says why (a usage error, exit status 2).

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "pages/print_style.hpp"

namespace pagewerk {

enum class CommandKind { convert, print, send, reset, status };

// The command a word names, if it names one.
std::optional<CommandKind> commandNamed(std::string_view word);
std::string_view commandWord(CommandKind kind);

struct CommandRequest {
  CommandKind kind = CommandKind::convert;
  bool help = false;
  PrintStyle style = stylePresets[0];
  std::optional<std::string> output;    // -o: a file instead of standard output
  std::optional<std::string> port;      // --port, as PAGEWERK_COM1
  std::optional<std::string> encoding;  // --encoding, as PAGEWERK_TEXT_ENCODING
  std::optional<std::string> pdf;       // --pdf, as PAGEWERK_PDF
  std::optional<int> waitSeconds;       // --wait: try to connect until then
  // Host paths as given; "-" is standard input. None: standard input.
  std::vector<std::string> files;
};

struct UsageError {
  std::string message;  // without the "pagewerk: " in front
};

// The arguments after the program's name, the command word first.
std::variant<CommandRequest, UsageError> readCommandLine(const std::vector<std::string>& arguments);

// A style as --style takes it: a preset number 1 to 6, or six integers
// X,Y,FIRST,LAST,COLUMNS,ORIENTATION in the 16-bit range.
std::optional<PrintStyle> styleNamed(std::string_view text);

}  // namespace pagewerk
