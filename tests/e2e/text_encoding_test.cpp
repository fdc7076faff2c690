// PAGEWERK_TEXT_ENCODING in the real binary: a UTF-8 file printed on the
// virtual printer from an 80x25 terminal, its echo on the sending screen and
// its text on the printed page; and a name the program does not know.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/printing_e2e.hpp"
#include "support/scoped_variable.hpp"

namespace pagewerk::testing {
namespace {

const std::vector<std::string> utf8Lines = {
    "caf\xC3\xA9 na\xC3\xAFve \xC3\x9Cn\xC3\xAF" "c\xC3\xB6" "d\xC3\xA9 \xE2\x82\xAC \xE2\x80\x9Cquoted\xE2\x80\x9D "
    "\xE2\x80\x93 \xC2\xBD",
    "Stra\xC3\x9F" "e (\xC2\xA7 3) \xE2\x80\x94 \xC2\xA3 5 \xE2\x80\xA6 \xC3\xB1",
};

// The text of a PDF as poppler reads it, each line's blanks at either end cut
// and empty lines left out.
std::vector<std::string> pdftotextLines(const std::filesystem::path& pdf) {
  std::string output;
  EXPECT_TRUE(commandOutput("pdftotext -enc UTF-8 " + shellQuoted(pdf.string()) + " - 2>&1", output)) << output;
  std::vector<std::string> lines;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) {
    const std::size_t first = line.find_first_not_of(" \f");
    if (first == std::string::npos) continue;
    lines.push_back(line.substr(first, line.find_last_not_of(' ') - first + 1));
  }
  return lines;
}

TEST(TextEncoding, AUtf8JobPrintsItsCharactersAndTheScreenEchoesThem) {
  TmuxScreen tmux;
  const std::filesystem::path dir = tmux.scratch();
  std::ofstream(dir / "accents.txt", std::ios::binary) << utf8Lines[0] + "\r\n" + utf8Lines[1] + "\r\n";
  VirtualPrinter printer(dir);
  tmux.start(shellQuoted(PAGEWERK_BINARY),
             {{"LC_ALL", "C.UTF-8"}, {"PAGEWERK_COM1", printer.link().string()}, {"PAGEWERK_TEXT_ENCODING", "utf-8"}},
             dir);
  ASSERT_NO_FATAL_FAILURE(startTextJob(tmux, "ACCENTS.TXT"));
  // The echo in code page 437 cells: its own letters, look-alikes for the
  // typographic characters it lacks, the escapes that preparation added.
  ASSERT_TRUE(tmux.waitFor("Stra\xC3\x9F" "e", std::chrono::milliseconds(15000))) << tmux.text();
  EXPECT_EQ(tmux.row(9), "caf\xC3\xA9 na\xC3\xAFve \xC3\x9Cn\xC3\xAF" "c\xC3\xB6" "d\xC3\xA9 E \"quoted\" - \xC2\xBD")
      << tmux.text();
  EXPECT_EQ(tmux.row(10), "Stra\xC3\x9F" "e \\(\xC2\xA7 3\\) - \xC2\xA3 5 . \xC3\xB1") << tmux.text();
  ASSERT_TRUE(tmux.waitFor("Choice?", std::chrono::milliseconds(10000))) << tmux.text();

  ASSERT_EQ(settledPrintedPages(printer.jobsDir()).size(), 1u);
  EXPECT_EQ(pdftotextLines(printer.jobsDir() / "job-1.pdf"), utf8Lines);
}

TEST(TextEncoding, AnUnknownNameIsRefusedAtStartWithExitStatusTwo) {
  TempDir dir;
  const ScopedVariable encoding("PAGEWERK_TEXT_ENCODING", "ebcdic");
  const ScriptedRun run = runScripted(dir.path(), "", dir.path() / "no-printer", 10);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.transcript, "") << "the program started";
  EXPECT_EQ(dir.read("errors"),
            "pagewerk: PAGEWERK_TEXT_ENCODING must be one of bytes, utf-8, cp437, latin1, cp1252 (or unset for the "
            "locale's character set).\n");
}

}  // namespace
}  // namespace pagewerk::testing
