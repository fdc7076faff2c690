/*
 * Turns the command line into an Options value in one pass from left to right. Each argument is
 * matched by name and its value, if it takes one, is stored, numbers after a check. The first
 * error ends the parse with an empty result and its text in `problem`. A repeated option
 * overwrites its earlier value.
 */
#include "options.hpp"

#include "tcp_listener.hpp"

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace virtual_printer {

const char* const usageText =
    "usage: virtual-printer [--link PATH | --listen [HOST:]PORT] [--speed BPS] [--jobs DIR]\n"
    "                       [--password DIGITS] [--capture FILE] [--silent] [--flood N]\n"
    "                       [--stray-opener] [--level 1|2|3] [--late-end MS]\n"
    "A PostScript printer on a pseudo-terminal; prints the terminal's path, then runs\n"
    "until it is interrupted. With --listen it serves a raw TCP port instead (host\n"
    "127.0.0.1 unless given, [::1] for IPv6, port 0 for a free one), one connection at\n"
    "a time, and prints the address it listens on.\n";

namespace {

// Empty text needs its own test, because all_of is true for an empty range.
bool digitsOnly(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool positiveNumber(std::string_view text, long& value) {
  // Nine digits reach at most 999999999, which fits a 32-bit int, so the cast for --speed loses
  // nothing. "1000000000" is refused here, and "0" or "000" by the test for a positive value.
  if (!digitsOnly(text) || text.size() > 9) return false;
  value = std::strtol(std::string(text).c_str(), nullptr, 10);
  return value > 0;
}

}  // namespace

std::optional<Options> parseOptions(int argc, char** argv, std::string& problem) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    // An option that takes a value must be named here as well as in the chain below; otherwise its
    // value stays empty and the next argument is read as an option.
    const bool takesValue = option == "--link" || option == "--listen" || option == "--speed" || option == "--jobs" ||
                            option == "--password" || option == "--capture" || option == "--flood" ||
                            option == "--level" || option == "--late-end";
    if (takesValue && i + 1 >= argc) {
      problem = std::string(option) + " needs a value";
      return std::nullopt;
    }
    // Stepping i here keeps the value from being parsed as an option: in `--speed 9600 --silent`
    // the loop goes on at `--silent`.
    const std::string_view value = takesValue ? std::string_view(argv[++i]) : std::string_view();
    long number = 0;
    if (option == "--link") {
      options.link = value;
    } else if (option == "--listen") {
      if (!isListenAddress(std::string(value))) {
        problem = "--listen wants HOST:PORT, [IPV6]:PORT or PORT";
        return std::nullopt;
      }
      options.listen = value;
    } else if (option == "--speed") {
      if (!positiveNumber(value, number)) {
        problem = "--speed wants a positive number of bits per second";
        return std::nullopt;
      }
      options.speed = static_cast<int>(number);
    } else if (option == "--jobs") {
      options.jobsDir = value;
    } else if (option == "--password") {
      // Checked but not converted to a number, so leading zeros stay as typed.
      if (!digitsOnly(value)) {
        problem = "--password wants decimal digits";
        return std::nullopt;
      }
      options.password = value;
    } else if (option == "--capture") {
      options.capture = value;
    } else if (option == "--flood") {
      if (!positiveNumber(value, number)) {
        problem = "--flood wants a positive number of bytes";
        return std::nullopt;
      }
      options.flood = number;
    } else if (option == "--level") {
      if (value != "1" && value != "2" && value != "3") {
        problem = "--level wants 1, 2 or 3";
        return std::nullopt;
      }
      // The test above leaves a single digit, so "2" gives '2' - '0' = 2.
      options.level = value[0] - '0';
    } else if (option == "--late-end") {
      if (!positiveNumber(value, number)) {
        problem = "--late-end wants a positive number of milliseconds";
        return std::nullopt;
      }
      options.lateEndMs = number;
    } else if (option == "--silent") {
      options.silent = true;
    } else if (option == "--stray-opener") {
      options.strayOpener = true;
    } else {
      problem = "unknown option " + std::string(option);
      return std::nullopt;
    }
  }
  // Tested after the loop so that the clash is found in either order of the two options.
  if (!options.link.empty() && !options.listen.empty()) {
    problem = "--link names the pseudo-terminal, which --listen does not have";
    return std::nullopt;
  }
  return options;
}

}  // namespace virtual_printer
