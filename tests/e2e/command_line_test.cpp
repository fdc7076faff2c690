// The real binary's command line: --help and --version answer on standard
// output and end, anything that is not a command word is refused with exit
// status 2; none of them starts the menu or waits for a key.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "console/settings.hpp"
#include "support/file_text.hpp"
#include "support/test_session.hpp"
#include "support/tmux_screen.hpp"

namespace pagewerk::testing {
namespace {

struct Answered {
  int status = -1;
  std::string output;
  std::string errors;
};

// Standard input is empty: a program that started its menu would show it on
// standard output and end with status 0 at the end of its keys.
Answered runWith(const std::string& arguments, const std::string& environment = "") {
  const TempDir dir;
  const std::string command = "cd " + shellQuoted(dir.path().string()) + " && " + environment + " timeout 10 " +
                              shellQuoted(PAGEWERK_BINARY) + " " + arguments + " < /dev/null > out 2> err; echo $? > status";
  std::system(command.c_str());
  Answered run;
  run.status = std::stoi(fileText(dir.path() / "status"));
  run.output = fileText(dir.path() / "out");
  run.errors = fileText(dir.path() / "err");
  return run;
}

TEST(CommandLine, HelpShowsTheUsageAndTheSettings) {
  // A setting the menu would refuse does not stand in the way of the help.
  const Answered run = runWith("--help", "PAGEWERK_PASSWORD=x");
  EXPECT_EQ(runWith("-h").output, run.output);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors, "");
  EXPECT_TRUE(run.output.starts_with("Usage: pagewerk [--help | --version]\n")) << run.output;
  for (const char* part : {"PAGEWERK_COM1", "PAGEWERK_PASSWORD", "(default 0)",
                           "PAGEWERK_TEXT_ENCODING", "PAGEWERK_PDF", "PAGEWERK_LINE_COMPRESSION", "PAGEWERK_DRIVE_A", "rfc2217://",
                           "pagewerk(1)"}) {
    EXPECT_NE(run.output.find(part), std::string::npos) << part;
  }
  EXPECT_NE(run.output.find("(default " + Settings{}.com1Device + ")"), std::string::npos);
  EXPECT_EQ(run.output.find("Choice?"), std::string::npos);
}

// Every line of the help fits a terminal of 80 columns, whatever the locale
// names in it.
TEST(CommandLine, TheHelpFitsIn80Columns) {
  for (const char* environment : {"LC_ALL=C", "LC_ALL=C.UTF-8", "LC_ALL=C.UTF-8 PAGEWERK_TEXT_ENCODING=latin1"}) {
    SCOPED_TRACE(environment);
    const Answered run = runWith("--help", environment);
    ASSERT_EQ(run.status, 0);
    std::istringstream lines(run.output);
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
      std::size_t columns = 0;
      for (unsigned char byte : line) columns += (byte & 0xC0) != 0x80;  // one per UTF-8 character
      EXPECT_LE(columns, 80u) << line;
    }
    EXPECT_GT(count, 20);
  }
}

// The menu refuses a password that is not 1 to 9 digits before it draws
// anything, an empty one too (it is not taken as the default 0).
TEST(CommandLine, APasswordThatIsNotOneToNineDigitsIsRefusedAtStart) {
  for (const char* password : {"PAGEWERK_PASSWORD=", "PAGEWERK_PASSWORD=12a", "PAGEWERK_PASSWORD=1234567890"}) {
    SCOPED_TRACE(password);
    const Answered run = runWith("", password);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.errors, "pagewerk: PAGEWERK_PASSWORD must be the printer's job-server password: 1 to 9 decimal digits.\n");
  }
  EXPECT_EQ(runWith("", "PAGEWERK_PASSWORD=7").status, 0);
}

TEST(CommandLine, VersionShowsTheVersion) {
  const Answered run = runWith("--version");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "pagewerk 1.0\n");
  EXPECT_EQ(run.errors, "");
}

TEST(CommandLine, AnyOtherArgumentIsRefusedWithStatusTwo) {
  for (const char* arguments : {"--bogus", "REPORT.TXT", "--help extra", "''", "Convert"}) {
    SCOPED_TRACE(arguments);
    const Answered run = runWith(arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.output, "");
    EXPECT_TRUE(run.errors.starts_with("pagewerk: unknown command or argument '")) << run.errors;
    EXPECT_TRUE(run.errors.ends_with("'; see pagewerk --help\n")) << run.errors;
    EXPECT_EQ(run.errors.find('\n'), run.errors.size() - 1) << "one line";
  }
}

}  // namespace
}  // namespace pagewerk::testing
