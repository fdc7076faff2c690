/*
 * Builds the help texts of the shell commands from literals. commandHelp joins a command's own
 * usage paragraph with the option blocks it shares with others, then adds the endings common to
 * all; commandList is the separate summary that the general help inserts. The texts are written by
 * hand, so a change to the option tables or limits in command_options.cpp must be repeated here.
 */
#include "shell/commands/command_help.hpp"

namespace pagewerk {

namespace {

// Shared by convert and print, the two commands for which takes() accepts the style option. In
// these blocks the descriptions start after 21 characters, and continuation lines are indented by
// as many blanks, so that they line up when joined.
constexpr const char* styleOption =
    "  -s, --style N      print style 1 to 6 (default 1; the menu's six presets), or\n"
    "                     X,Y,FIRST,LAST,COLUMNS,ORIENTATION for a custom one\n";
constexpr const char* encodingOption =
    "      --encoding NAME\n"
    "                     the text's character set, as PAGEWERK_TEXT_ENCODING\n";
// For the commands that talk to the printer, which is each one but convert; takes() draws the same
// line for port and wait.
constexpr const char* printerOptions =
    "      --port VALUE   the printer's port, as PAGEWERK_COM1: a device path,\n"
    "                     rfc2217://HOST:PORT or socket://HOST:PORT\n"
    "      --wait SECONDS keep trying to reach a printer that does not answer\n"
    "                     until then (default: one try of 5 seconds)\n";
constexpr const char* helpOption = "  -h, --help         show this text\n";
// The leading line end makes the blank line after the options, so this block has to follow
// helpOption. 130 and 143 are the shell's 128 plus the signal number: 2 for SIGINT, 15 for
// SIGTERM.
constexpr const char* exitStatus =
    "\n"
    "Exit status: 0 done, 1 failed, 2 wrong usage, 3 the printer reported an\n"
    "error for the job, 130 or 143 ended by SIGINT or SIGTERM.\n";

}  // namespace

// Ends with a single line end; the caller adds the blank line that separates the list from what
// follows.
std::string commandList() {
  return "Commands (each does one operation and ends; pagewerk COMMAND --help):\n"
         "  convert [-s STYLE] [-o FILE] [FILE...]  text to PostScript (choice 1)\n"
         "  print [-s STYLE] [FILE...]              text to the printer (choice 2)\n"
         "  send [FILE...]                          PostScript or PDF to the printer\n"
         "                                          (choice 3)\n"
         "  reset                                   end the printer's job (choice 4)\n"
         "  status                                  ask the printer for its status\n";
}

std::string commandHelp(CommandKind kind) {
  std::string text;
  // There is no default case: a kind added without a case here would show just the common endings,
  // with no usage line.
  switch (kind) {
    case CommandKind::convert:
      // The first literal is made a std::string because + cannot join two plain character
      // pointers, and the option blocks are such pointers.
      text = std::string(
                 "Usage: pagewerk convert [-s STYLE] [-o FILE] [--encoding NAME] [FILE...]\n"
                 "\n"
                 "Writes the text files as one PostScript document, each file from a new\n"
                 "page, the same bytes as menu choice 1. No FILE, or -, reads standard input.\n"
                 "\n") +
             styleOption +
             "  -o, --output FILE  write FILE (replaced) instead of standard output\n" + encodingOption;
      break;
    case CommandKind::print:
      text = std::string(
                 "Usage: pagewerk print [-s STYLE] [--encoding NAME] [--port VALUE]\n"
                 "                      [--wait SECONDS] [FILE...]\n"
                 "\n"
                 "Prints the text files on the PostScript printer, one job per file, with\n"
                 "the same bytes and pauses as menu choice 2. No FILE, or -, reads standard\n"
                 "input. The printer's messages come on standard error as they arrive.\n"
                 "\n") +
             styleOption + encodingOption + printerOptions;
      break;
    // The --pdf lines stand here and not in a shared block, since send is the one command that
    // takes the option.
    case CommandKind::send:
      text = std::string(
                 "Usage: pagewerk send [--pdf MODE] [--port VALUE] [--wait SECONDS] [FILE...]\n"
                 "\n"
                 "Sends PostScript files to the printer unchanged, one job per file, as menu\n"
                 "choice 3 does; a PDF is made PostScript first. No FILE, or -, reads\n"
                 "standard input. The printer's messages come on standard error.\n"
                 "\n"
                 "      --pdf MODE     what to do with a PDF, as PAGEWERK_PDF: level2,\n"
                 "                     level1 or raw\n") +
             printerOptions;
      break;
    case CommandKind::reset:
      text = std::string(
                 "Usage: pagewerk reset [--port VALUE] [--wait SECONDS]\n"
                 "\n"
                 "Asks the printer for its status, ends its current job and asks again, as\n"
                 "menu choice 4 does; the printer's answers come on standard output.\n"
                 "\n") +
             printerOptions;
      break;
    case CommandKind::status:
      text = std::string(
                 "Usage: pagewerk status [--port VALUE] [--wait SECONDS]\n"
                 "\n"
                 "Asks the printer for its status (the byte 20 alone, which leaves a job it\n"
                 "is running alone) and shows the answer on standard output. Exit status 0\n"
                 "when an answer came within 3 seconds, 1 otherwise.\n"
                 "\n") +
             printerOptions;
      break;
  }
  text += helpOption;
  text += exitStatus;
  // convert has no use for the job-server password. For the others the note is needed because the
  // option table has no entry for one.
  if (kind != CommandKind::convert) {
    text += "\nThe printer's job-server password is read from PAGEWERK_PASSWORD only.\n";
  }
  return text;
}

}  // namespace pagewerk
