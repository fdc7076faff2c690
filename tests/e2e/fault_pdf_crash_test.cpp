// A crash signal in the middle of a PDF conversion: the program dies of the
// signal as it would without us, but first gives the terminal back, kills
// the converter with everything it started (its process group) and removes
// the private directory with the copy of the user's PDF in it.
#include <signal.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "e2e/terminal_e2e.hpp"
#include "support/file_text.hpp"
#include "support/loopback_peer.hpp"
#include "support/pdf_making.hpp"
#include "support/test_session.hpp"
#include "support/tmux_screen.hpp"

namespace pagewerk::testing {
namespace {

using namespace std::chrono_literals;

// The live (not yet dead) processes of a process group, from /proc.
std::vector<int> liveMembersOf(int group) {
  std::vector<int> members;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string stat = fileText(entry.path() / "stat");
    const auto end = stat.rfind(')');
    if (end == std::string::npos) continue;
    // After the name: state, parent, process group.
    char state = 0;
    int parent = 0, pgrp = 0;
    if (std::sscanf(stat.c_str() + end + 1, " %c %d %d", &state, &parent, &pgrp) != 3) continue;
    if (pgrp == group && state != 'Z' && state != 'X') members.push_back(std::stoi(name));
  }
  return members;
}

void writeFile(const std::filesystem::path& path, const std::string& text) { std::ofstream(path) << text; }

bool groupGone(int group, std::chrono::milliseconds within) {
  const auto giveUp = std::chrono::steady_clock::now() + within;
  while (!liveMembersOf(group).empty()) {
    if (std::chrono::steady_clock::now() >= giveUp) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

// A converter that takes its time, as pdftops does with a long PDF: it
// leaves its process group's number for the test, starts a helper of its
// own (so that the group has more than its leader) and waits for it.
const std::string slowConverter =
    "#!/bin/sh\n"
    "sleep 60 &\n"
    "echo $$ > \"$CONVERTER_GROUP_FILE\"\n"
    "wait\n";

// A converter that is done at once: the PostScript it leaves waits in the
// private directory while the program goes on to the printer.
const std::string quickConverter =
    "#!/bin/sh\n"
    "for output; do :; done\n"  // the last argument
    "printf '%%!PS-Adobe-3.0\\n%%%%Pages: 0\\n%%%%EOF\\n' > \"$output\"\n";

struct CrashCase {
  const char* name;
  int number;
};

// The menu in tmux with a PDF as JOB.PDF, `converter` found first on PATH as
// pdftops, TMPDIR a directory of its own and com1 (no printer, unless given)
// as the first port; choice 3 has been given the PDF.
void sendPdfThrough(TmuxScreen& tmux, const std::string& converterScript, const std::string& com1 = "") {
  const std::filesystem::path dir = tmux.scratch();
  writePdf(dir / "job.pdf", textPagesProgram(2, 10, 12));
  std::filesystem::create_directory(dir / "tmp");
  std::filesystem::create_directory(dir / "bin");
  const std::filesystem::path converter = dir / "bin" / "pdftops";
  writeFile(converter, converterScript);
  std::filesystem::permissions(converter, std::filesystem::perms::owner_all);
  const std::string path = (dir / "bin").string() + ":" + std::getenv("PATH");
  // No core file: the crash is the test's own.
  tmux.start("ulimit -c 0; " + recordedRun,
             {{"LC_ALL", "C.UTF-8"},
              {"PAGEWERK", PAGEWERK_BINARY},
              {"PAGEWERK_COM1", com1.empty() ? (dir / "no-printer").string() : com1},
              {"TMPDIR", (dir / "tmp").string()},
              {"PATH", path},
              {"CONVERTER_GROUP_FILE", (dir / "group").string()}},
             dir);
  ASSERT_TRUE(tmux.waitFor("Choice?")) << tmux.text();
  tmux.type("3");
  tmux.press("Enter");
  ASSERT_TRUE(tmux.waitFor("filename:")) << tmux.text();
  tmux.type("JOB.PDF");
  tmux.press("Enter");
  ASSERT_TRUE(tmux.waitFor("Converting C:\\JOB.PDF to PostScript")) << tmux.text();
}

TEST(FaultPdfCrash, ACrashSignalKillsTheConverterGroupAndRemovesThePrivateDirectory) {
  const CrashCase cases[] = {{"QUIT", SIGQUIT}, {"SEGV", SIGSEGV}, {"ABRT", SIGABRT}, {"BUS", SIGBUS},
                             {"TRAP", SIGTRAP}, {"SYS", SIGSYS},   {"FPE", SIGFPE},   {"ILL", SIGILL}};
  for (const CrashCase& c : cases) {
    SCOPED_TRACE(c.name);
    TmuxScreen tmux;
    const std::filesystem::path dir = tmux.scratch();
    ASSERT_NO_FATAL_FAILURE(sendPdfThrough(tmux, slowConverter));
    const auto giveUp = std::chrono::steady_clock::now() + 10s;
    while (fileText(dir / "group").empty() && std::chrono::steady_clock::now() < giveUp) {
      std::this_thread::sleep_for(10ms);
    }
    ASSERT_FALSE(fileText(dir / "group").empty()) << "the converter never started\n" << tmux.text();
    const int group = std::stoi(fileText(dir / "group"));
    ASSERT_GE(liveMembersOf(group).size(), 2u) << "the converter and its helper";
    ASSERT_EQ(entriesBelow(dir / "tmp").size(), 3u) << "the private directory, its PDF and its output";

    ::kill(std::stoi(fileText(dir / "pid")), c.number);
    const auto status = tmux.waitForExit(5s);
    const bool gone = groupGone(group, 2s);
    // What a test that fails here would leave running.
    if (!gone) ::kill(-group, SIGKILL);
    ASSERT_TRUE(status.has_value()) << tmux.text();
    EXPECT_EQ(*status, 128 + c.number) << "the program should die of the signal";
    EXPECT_TRUE(gone) << "the converter's group outlived the program";
    const auto left = entriesBelow(dir / "tmp");
    EXPECT_TRUE(left.empty()) << left.size() << " entries left, the first " << left.front();
    EXPECT_EQ(tmux.query("#{alternate_on}"), "0");
    EXPECT_EQ(fileText(dir / "after"), fileText(dir / "before"));
  }
}

// After the conversion the PostScript waits in the private directory for the
// printer (here: the connection dialogue, a port on loopback that refuses
// the connection); a crash then removes it too.
TEST(FaultPdfCrash, ACrashSignalWhileTheConvertedFileWaitsForThePrinterRemovesThePrivateDirectory) {
  for (const CrashCase& c : {CrashCase{"QUIT", SIGQUIT}, CrashCase{"SEGV", SIGSEGV}}) {
    SCOPED_TRACE(c.name);
    TmuxScreen tmux;
    const std::filesystem::path dir = tmux.scratch();
    const std::string nobody = "socket://127.0.0.1:" + std::to_string(refusingLoopbackPort());
    ASSERT_NO_FATAL_FAILURE(sendPdfThrough(tmux, quickConverter, nobody));
    ASSERT_TRUE(tmux.waitFor("Shall we try again? (y/n)?")) << tmux.text();
    ASSERT_EQ(entriesBelow(dir / "tmp").size(), 3u) << "the private directory, its PDF and the PostScript";

    ::kill(std::stoi(fileText(dir / "pid")), c.number);
    const auto status = tmux.waitForExit(5s);
    ASSERT_TRUE(status.has_value()) << tmux.text();
    EXPECT_EQ(*status, 128 + c.number) << "the program should die of the signal";
    const auto left = entriesBelow(dir / "tmp");
    EXPECT_TRUE(left.empty()) << left.size() << " entries left, the first " << left.front();
    EXPECT_EQ(tmux.query("#{alternate_on}"), "0");
    EXPECT_EQ(fileText(dir / "after"), fileText(dir / "before"));
  }
}

}  // namespace
}  // namespace pagewerk::testing
