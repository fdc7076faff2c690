// A PDF sent where the host refuses the conversion something: a temporary
// directory others may write without the sticky bit, one that is not there,
// a file-size limit, a temporary file system that fills up. Each time the
// printer gets nothing and the one line says what the host refused, whole.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>

#include "e2e/fault_runs.hpp"
#include "support/loopback_peer.hpp"
#include "support/mounted_tmpfs.hpp"
#include "support/pdf_making.hpp"

namespace pagewerk::testing {
namespace {

using namespace std::chrono_literals;

// 20 pages: a PDF of about 20 KB whose PostScript is close to 1 MB.
void writeTwentyPages(const std::filesystem::path& pdf) { writePdf(pdf, textPagesProgram(20, 150, 5)); }

struct HostRun {
  ScriptedRun run;
  std::string received;
};

// Choice 3 with the PDF, Enter at the reason's prompt, then 5; `before` sets
// TMPDIR or a limit in the shell that starts the program.
HostRun sendPdfWith(const TempDir& dir, const std::string& before) {
  VirtualPrinter printer(dir.path());
  std::ofstream(dir.path() / "keys", std::ios::binary) << "3\rBIG.PDF\r\r5\r";
  HostRun outcome;
  const int raw =
      std::system(scriptedCommand(dir.path(), printer.link(), before, "< keys > transcript", 60).c_str());
  outcome.run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  outcome.run.transcript = fileText(dir.path() / "transcript");
  outcome.received = printer.settledCapture();
  return outcome;
}

void expectRefusal(const HostRun& outcome, const std::string& reason) {
  EXPECT_EQ(outcome.run.status, 0) << lastOf(outcome.run.transcript);
  // Whole: the screen wraps it at 80 columns, each row a line of the transcript.
  std::string joined;
  std::size_t column = 0;
  for (char c : outcome.run.transcript) {
    if (c == '\n' && column == 80) {
      column = 0;
      continue;
    }
    joined += c;
    column = c == '\n' ? 0 : column + ((static_cast<unsigned char>(c) & 0xC0) != 0x80);
  }
  EXPECT_NE(joined.find("This PDF cannot be converted: " + reason + "\n"), std::string::npos)
      << lastOf(outcome.run.transcript);
  EXPECT_TRUE(outcome.received.empty()) << "the printer got a job of " << outcome.received.size() << " bytes";
}

TEST(FaultPdfHost, ATemporaryDirectoryOthersMayWriteWithoutTheStickyBitIsNotUsed) {
  TempDir dir;
  writeTwentyPages(dir.path() / "big.pdf");
  const auto shared = dir.path() / "shared";
  std::filesystem::create_directory(shared);
  ASSERT_EQ(::chmod(shared.c_str(), 0777), 0);
  const HostRun outcome = sendPdfWith(dir, "TMPDIR=" + shellQuoted(shared.string()) + " ");
  expectRefusal(outcome, "the directory TMPDIR names, " + shared.string() +
                             ", may be written by others and has no sticky bit: not used");
  EXPECT_TRUE(entriesBelow(shared).empty());
}

TEST(FaultPdfHost, AMissingTemporaryDirectoryIsNamed) {
  TempDir dir;
  writeTwentyPages(dir.path() / "big.pdf");
  const auto missing = dir.path() / "no-such-dir";
  const HostRun outcome = sendPdfWith(dir, "TMPDIR=" + shellQuoted(missing.string()) + " ");
  expectRefusal(outcome, "the directory TMPDIR names, " + missing.string() + ", does not exist");
}

// The copy of the PDF fits below the limit (dash counts 512-byte blocks,
// bash kilobytes: 200 or 400 KB), the PostScript does not.
TEST(FaultPdfHost, AFileSizeLimitIsNamedAndNothingIsSent) {
  TempDir dir;
  writeTwentyPages(dir.path() / "big.pdf");
  std::filesystem::create_directory(dir.path() / "tmp");
  const HostRun outcome =
      sendPdfWith(dir, "ulimit -f 400; TMPDIR=" + shellQuoted((dir.path() / "tmp").string()) + " ");
  expectRefusal(outcome, "pdftops stopped at the host's file-size limit (ulimit -f)");
  EXPECT_TRUE(entriesBelow(dir.path() / "tmp").empty());
}

// pdftops ends with status 0 when its output could not be written whole.
TEST(FaultPdfHost, AConversionCutShortByAFullDiskSendsNothing) {
  MountedTmpfs small("256k");
  if (!small.mounted()) GTEST_SKIP() << small.skipReason();
  TempDir dir;
  writeTwentyPages(dir.path() / "big.pdf");
  const HostRun outcome = sendPdfWith(dir, "TMPDIR=" + shellQuoted(small.path().string()) + " ");
  expectRefusal(outcome,
                "the temporary directory " + small.path().string() + " is full: the PostScript was cut short");
  EXPECT_TRUE(entriesBelow(small.path()).empty());
}

// Converted, then no printer: the connection dialogue starts on a row of
// its own, below the conversion's status line, not glued to its end.
TEST(FaultPdfHost, TheConnectionDialogueAfterAConversionStartsOnARowOfItsOwn) {
  TempDir dir;
  writeTwentyPages(dir.path() / "big.pdf");
  std::filesystem::create_directory(dir.path() / "tmp");
  std::ofstream(dir.path() / "keys", std::ios::binary) << "3\rBIG.PDF\rN\r5\r";
  const std::string nobody = "socket://127.0.0.1:" + std::to_string(refusingLoopbackPort());
  const int raw = std::system(scriptedCommand(dir.path(), nobody,
                                              "TMPDIR=" + shellQuoted((dir.path() / "tmp").string()) + " ",
                                              "< keys > transcript", 60)
                                  .c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 0);
  const std::string transcript = fileText(dir.path() / "transcript");
  EXPECT_NE(transcript.find(": page 20 of 20\nDevice Timeout\nIs the printer connected to the computer?"),
            std::string::npos)
      << lastOf(transcript);
}

// The same on a terminal, where the status row is rewritten in place: the
// dialogue takes the rows below it, and the status keeps its last word.
TEST(FaultPdfHost, TheConnectionDialogueAfterAConversionTakesTheRowsBelowTheStatusOnATerminal) {
  TmuxScreen tmux;
  const std::filesystem::path dir = tmux.scratch();
  writeTwentyPages(dir / "big.pdf");
  std::filesystem::create_directory(dir / "tmp");
  const std::string nobody = "socket://127.0.0.1:" + std::to_string(refusingLoopbackPort());
  tmux.start(shellQuoted(PAGEWERK_BINARY),
             {{"LC_ALL", "C.UTF-8"}, {"PAGEWERK_COM1", nobody}, {"TMPDIR", (dir / "tmp").string()}}, dir);
  startSendingFile(tmux, "BIG.PDF");
  if (::testing::Test::HasFatalFailure()) return;
  ASSERT_TRUE(tmux.waitFor("Shall we try again? (y/n)?", 60s)) << tmux.text();
  EXPECT_EQ(tmux.row(3), "Converting C:\\BIG.PDF to PostScript level 2: page 20 of 20") << tmux.text();
  EXPECT_EQ(tmux.row(4), "Device Timeout") << tmux.text();
  EXPECT_EQ(tmux.row(5), "Is the printer connected to the computer?") << tmux.text();
  EXPECT_EQ(tmux.row(6), "Shall we try again? (y/n)?") << tmux.text();
  tmux.type("N");
  tmux.press("Enter");
  ASSERT_TRUE(tmux.waitFor("Choice?")) << tmux.text();
  tmux.type("5");
  tmux.press("Enter");
  EXPECT_EQ(tmux.waitForExit(), 0);
}

}  // namespace
}  // namespace pagewerk::testing
