// The build as a user meets it: `make install` with PREFIX and DESTDIR puts
// both programs, their manual pages and the bash completion in place, and a
// plain cmake build needs no GoogleTest and stops on no warning.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "support/file_text.hpp"
#include "support/test_session.hpp"
#include "support/tmux_screen.hpp"

namespace pagewerk::testing {
namespace {

namespace fs = std::filesystem;

int exitStatusOf(const std::string& command) {
  const int raw = std::system(command.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// The make command of the README, on the build folder these tests run from;
// it is already configured and built, so configuring again is left out.
TEST(Install, PutsBothProgramsAndTheirManualPagesBelowDestdirAndPrefix) {
  const TempDir dir;
  const fs::path stage = dir.path() / "stage";
  // The outer make's job server is not this one's.
  const std::string make = "env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -s -C " + shellQuoted(PAGEWERK_SOURCE_DIR) +
                           " install CONFIGURE=: BUILD=" + shellQuoted(PAGEWERK_BUILD_DIR) +
                           " PREFIX=/opt/pw DESTDIR=" + shellQuoted(stage.string()) + " > " +
                           shellQuoted((dir.path() / "log").string()) + " 2>&1";
  ASSERT_EQ(exitStatusOf(make), 0) << fileText(dir.path() / "log");

  std::set<std::string> installed;
  for (const auto& entry : fs::recursive_directory_iterator(stage)) {
    if (!entry.is_directory()) installed.insert(fs::relative(entry.path(), stage).string());
  }
  std::set<std::string> expected = {"opt/pw/bin/pagewerk", "opt/pw/bin/virtual-printer",
                                    "opt/pw/share/bash-completion/completions/pagewerk",
                                    "opt/pw/share/man/man1/pagewerk.1", "opt/pw/share/man/man1/virtual-printer.1",
                                    "opt/pw/share/man/man8/pagewerk-cups.8"};
  // The CUPS backend goes where CUPS looks, whatever the prefix.
  const std::string backendDir = PAGEWERK_CUPS_BACKEND_DIR;
  if (!backendDir.empty()) expected.insert(fs::path(backendDir).relative_path().string() + "/pagewerk");
  EXPECT_EQ(installed, expected);

  const fs::path prefix = stage / "opt/pw";
  const std::string out = shellQuoted((dir.path() / "out").string());
  EXPECT_EQ(exitStatusOf(shellQuoted((prefix / "bin/pagewerk").string()) + " --version > " + out), 0);
  EXPECT_EQ(fileText(dir.path() / "out"), "pagewerk 1.0\n");
  EXPECT_EQ(exitStatusOf(shellQuoted((prefix / "bin/virtual-printer").string()) + " --help > " + out), 0);
  EXPECT_TRUE(fileText(dir.path() / "out").starts_with("usage: virtual-printer")) << fileText(dir.path() / "out");

  // `man pagewerk` finds the page where the prefix's manual pages are read,
  // and the pages format without a warning.
  for (const std::string page : {"pagewerk", "virtual-printer", "pagewerk-cups"}) {
    SCOPED_TRACE(page);
    const std::string found = "MANPATH=" + shellQuoted((prefix / "share/man").string()) + " man -w " + page + " > " + out;
    ASSERT_EQ(exitStatusOf(found), 0);
    const std::string section = page == "pagewerk-cups" ? "8" : "1";
    EXPECT_EQ(fileText(dir.path() / "out"),
              (prefix / ("share/man/man" + section + "/" + page + "." + section)).string() + "\n");
    const std::string text = shellQuoted((dir.path() / "page").string());
    const std::string render = "LC_ALL=C.UTF-8 MANWIDTH=80 MANPATH=" + shellQuoted((prefix / "share/man").string()) +
                               " man --warnings " + page + " > " + text + " 2> " + out;
    ASSERT_EQ(exitStatusOf(render), 0);
    EXPECT_EQ(fileText(dir.path() / "out"), "") << "warnings";
    const std::string shown = fileText(dir.path() / "page");
    const std::set<std::string> parts =
        page == "pagewerk" ? std::set<std::string>{"PAGEWERK_COM1", "PAGEWERK_PASSWORD", "PAGEWERK_TEXT_ENCODING",
                                                   "PAGEWERK_PDF", "PAGEWERK_LINE_COMPRESSION", "rfc2217://", "KEYS", "FILES", "--version",
                                                   "Ctrl-Break", "COMMANDS", "pagewerk convert", "pagewerk print",
                                                   "pagewerk send", "pagewerk reset", "pagewerk status", "--wait"}
                           : page == "virtual-printer"
                               ? std::set<std::string>{"--link", "--listen", "--speed", "--jobs", "--capture", "--flood",
                                                       "--stray-opener", "--level"}
                               : std::set<std::string>{"DEVICE_URI", "pagewerk:/dev/", "rfc2217://", "?password=",
                                                       "lpadmin", "media-empty-error", "0700", "EXIT STATUS"};
    for (const std::string& part : parts) {
      EXPECT_NE(shown.find(part), std::string::npos) << part;
    }
  }
}

// A user's `cmake -S . -B build`: no GoogleTest needed, no -Werror; the
// developer's switch turns it on.
TEST(PlainBuild, NeedsNoGoogleTestAndStopsOnNoWarning) {
  const TempDir dir;
  for (const bool werror : {false, true}) {
    SCOPED_TRACE(werror ? "PAGEWERK_WERROR=ON" : "default");
    const fs::path build = dir.path() / (werror ? "werror" : "plain");
    const std::string configure = "cmake -S " + shellQuoted(PAGEWERK_SOURCE_DIR) + " -B " +
                                  shellQuoted(build.string()) + " -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON" +
                                  (werror ? " -DPAGEWERK_WERROR=ON" : "") + " > " +
                                  shellQuoted((dir.path() / "log").string()) + " 2>&1";
    ASSERT_EQ(exitStatusOf(configure), 0) << fileText(dir.path() / "log");
    const std::string commands = fileText(build / "compile_commands.json");
    EXPECT_NE(commands.find("src/shell/main.cpp"), std::string::npos);
    EXPECT_EQ(commands.find("tests/"), std::string::npos) << "tests configured without GoogleTest";
    EXPECT_EQ(commands.find("-Werror") != std::string::npos, werror);
  }
}

}  // namespace
}  // namespace pagewerk::testing
