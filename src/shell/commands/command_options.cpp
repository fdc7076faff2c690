/*
 * Reads a shell command's arguments into a CommandRequest or a UsageError. readCommandLine finds
 * the command word, then walks the rest once, sorting files from options; each option is looked up
 * in a table, checked against the command by takes() and stored by apply(). Errors are collected
 * in a Reading instead of ending the walk, so that a later --help can still be found. styleNamed
 * and wholeNumber do the strict number parsing.
 */
#include "shell/commands/command_options.hpp"

#include <array>
#include <charconv>
#include <cstdint>
#include <utility>

namespace pagewerk {

namespace {

// Searched in both directions, by commandNamed and commandWord, so each word and each kind may
// appear once. The size is fixed: a new command needs the 5 raised.
constexpr std::array<std::pair<std::string_view, CommandKind>, 5> commandWords = {{
    {"convert", CommandKind::convert},
    {"print", CommandKind::print},
    {"send", CommandKind::send},
    {"reset", CommandKind::reset},
    {"status", CommandKind::status},
}};

// The options each command takes; -h and --help go with every one.
enum class Option { style, output, port, encoding, pdf, wait };

struct OptionName {
  Option option;
  std::string_view longName;
  char shortName;  // 0: none
};

constexpr std::array<OptionName, 6> optionNames = {{
    {Option::style, "style", 's'},
    {Option::output, "output", 'o'},
    {Option::port, "port", 0},
    {Option::encoding, "encoding", 0},
    {Option::pdf, "pdf", 0},
    {Option::wait, "wait", 0},
}};

// Decides which options a command accepts. The help text lists them separately, so both must
// change together.
bool takes(CommandKind kind, Option option) {
  switch (option) {
    case Option::style: return kind == CommandKind::convert || kind == CommandKind::print;
    case Option::output: return kind == CommandKind::convert;
    case Option::encoding: return kind == CommandKind::convert || kind == CommandKind::print;
    case Option::pdf: return kind == CommandKind::send;
    case Option::port:
    case Option::wait: return kind != CommandKind::convert;
  }
  return false;
}

bool takesFiles(CommandKind kind) { return kind != CommandKind::reset && kind != CommandKind::status; }

// The whole text must be one number that fits the type: an empty text, "12x", " 12" and, for 16
// bits, "40000" give nothing. from_chars takes a leading '-' but no '+', and does not depend on
// the locale.
template <class Number>
std::optional<Number> wholeNumber(std::string_view text) {
  Number value{};
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  return value;
}

// A leading '+' is what people write for a positive number too.
std::optional<std::int16_t> styleValue(std::string_view text) {
  // A second sign is refused after the '+' is removed; otherwise "+-5" would be read as -5.
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    if (text.starts_with('+') || text.starts_with('-')) return std::nullopt;
  }
  return wholeNumber<std::int16_t>(text);
}

struct Reading {
  CommandRequest request;
  std::optional<UsageError> error;
};

// Keeps the first error and drops later ones, so the message names the leftmost problem found in
// the walk.
void refuse(Reading& reading, std::string message) {
  if (!reading.error) reading.error = UsageError{std::move(message)};
}

// Stores one option's value; a repeated option overwrites the earlier one. Output, port, encoding
// and pdf are taken as given, with no check at this point, while style and wait are parsed here.
// shown is the option as the user typed it, for the message.
void apply(Reading& reading, Option option, const std::string& shown, const std::string& value) {
  CommandRequest& request = reading.request;
  switch (option) {
    case Option::style:
      if (const auto style = styleNamed(value)) {
        request.style = *style;
      } else {
        refuse(reading, "bad style '" + value + "' for " + shown +
                            ": a number 1 to 6, or X,Y,FIRST,LAST,COLUMNS,ORIENTATION (six integers from -32768 to 32767)");
      }
      break;
    case Option::output: request.output = value; break;
    case Option::port: request.port = value; break;
    case Option::encoding: request.encoding = value; break;
    case Option::pdf: request.pdf = value; break;
    case Option::wait: {
      const auto seconds = wholeNumber<int>(value);
      // Both ends are allowed: 0 and 86400 pass, -1 and 86401 are refused.
      if (seconds && *seconds >= 0 && *seconds <= 86400) {
        request.waitSeconds = *seconds;
      } else {
        refuse(reading, "bad number of seconds '" + value + "' for " + shown + ": 0 to 86400");
      }
      break;
    }
  }
}

// Names must match in full, so "--enc" is unknown. The pointer goes into the static table and
// stays valid.
const OptionName* longOption(std::string_view name) {
  for (const OptionName& known : optionNames) {
    if (known.longName == name) return &known;
  }
  return nullptr;
}

const OptionName* shortOption(char name) {
  for (const OptionName& known : optionNames) {
    // Options without a letter hold 0 and are skipped, so that no character can match them.
    if (known.shortName != 0 && known.shortName == name) return &known;
  }
  return nullptr;
}

std::string seeHelp(CommandKind kind) { return "; see pagewerk " + std::string(commandWord(kind)) + " --help"; }

}  // namespace

std::optional<CommandKind> commandNamed(std::string_view word) {
  for (const auto& [name, kind] : commandWords) {
    if (name == word) return kind;
  }
  return std::nullopt;
}

std::string_view commandWord(CommandKind kind) {
  for (const auto& [name, known] : commandWords) {
    if (known == kind) return name;
  }
  return {};
}

std::optional<PrintStyle> styleNamed(std::string_view text) {
  // A comma is what tells the two forms apart. Without one the text must be a preset number, and
  // "3" gives index 2.
  if (text.find(',') == std::string_view::npos) {
    const auto preset = wholeNumber<int>(text);
    if (!preset || *preset < 1 || *preset > static_cast<int>(stylePresets.size())) return std::nullopt;
    return stylePresets[static_cast<std::size_t>(*preset - 1)];
  }
  std::array<std::int16_t, 6> values{};
  std::size_t count = 0;
  // count is the index of the current field. The break skips the ++count, so six fields end the
  // loop with count 5, hence the count + 1 below. A seventh field is refused before it could be
  // written past the array, and an empty one, as in "1,,3" or after a trailing comma, is no
  // number.
  for (std::size_t start = 0;; ++count) {
    const std::size_t comma = text.find(',', start);
    const std::string_view field = text.substr(start, comma == std::string_view::npos ? text.npos : comma - start);
    const auto value = styleValue(field);
    if (!value || count >= values.size()) return std::nullopt;
    values[count] = *value;
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  if (count + 1 != values.size()) return std::nullopt;
  return PrintStyle{values[0], values[1], values[2], values[3], values[4], values[5]};
}

std::variant<CommandRequest, UsageError> readCommandLine(const std::vector<std::string>& arguments) {
  Reading reading;
  const auto kind = arguments.empty() ? std::nullopt : commandNamed(arguments.front());
  if (!kind) return UsageError{"unknown command '" + (arguments.empty() ? "" : arguments.front()) + "'; see pagewerk --help"};
  reading.request.kind = *kind;
  bool optionsOver = false;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // Files may stand between options. A lone "-" is a file too, and after "--" even "-h" is one.
    if (optionsOver || argument == "-" || !argument.starts_with('-')) {
      reading.request.files.push_back(argument);
      continue;
    }
    if (argument == "--") {
      optionsOver = true;
      continue;
    }
    if (argument == "-h" || argument == "--help") {
      reading.request.help = true;
      continue;
    }
    const OptionName* option = nullptr;
    std::string shown;
    std::optional<std::string> value;
    // "--style=3" gives shown "--style" and value "3"; "-s3" gives "-s" and "3". "--output=" has a
    // value, the empty text, so the next argument is not used for it. argument[1] exists because a
    // lone "-" was taken as a file above.
    if (argument.starts_with("--")) {
      const std::size_t equals = argument.find('=');
      shown = argument.substr(0, equals);
      option = longOption(std::string_view(shown).substr(2));
      if (equals != std::string::npos) value = argument.substr(equals + 1);
    } else {
      shown = argument.substr(0, 2);
      option = shortOption(argument[1]);
      if (argument.size() > 2) value = argument.substr(2);
    }
    // An option of another command counts as unknown. Its separate value is not skipped: in "reset
    // -s 2" the 2 lands among the files, but the error kept first is the one returned.
    if (!option || !takes(*kind, option->option)) {
      refuse(reading, "unknown option '" + shown + "' for " + std::string(commandWord(*kind)) + seeHelp(*kind));
      continue;
    }
    if (!value) {
      if (i + 1 >= arguments.size()) {
        refuse(reading, "option '" + shown + "' needs a value" + seeHelp(*kind));
        continue;
      }
      // The next argument is taken whatever it looks like, so "-o --help" names an output file and
      // does not ask for help.
      value = arguments[++i];
    }
    apply(reading, option->option, shown, *value);
  }
  // Help asked for anywhere wins over what else is wrong on the line.
  if (reading.request.help) return reading.request;
  if (reading.error) return *reading.error;
  // Checked after the kept error, so a bad option is reported before an unwanted file. A "-"
  // counts as a file here as well.
  if (!takesFiles(*kind) && !reading.request.files.empty()) {
    return UsageError{std::string(commandWord(*kind)) + " takes no file ('" + reading.request.files.front() + "')" +
                      seeHelp(*kind)};
  }
  return reading.request;
}

}  // namespace pagewerk
