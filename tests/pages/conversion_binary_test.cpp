// Menu choice 1 in the real binary, driven by scripted standard input, and
// the file it writes read back by Ghostscript.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "ghostscript_pages.hpp"
#include "support/test_session.hpp"
#include "worked_example.hpp"

namespace pagewerk {
namespace {

using testing::TempDir;

// settings: NAME=value assignments for the run, each followed by a blank.
int runBinary(const TempDir& dir, const std::string& keys, const std::string& settings = "") {
  dir.write("keys", keys);
  const std::string command = "cd '" + dir.path().string() + "' && " + settings + "PAGEWERK_COM1='" +
                              (dir.path() / "no-printer").string() + "' timeout 20 '" PAGEWERK_BINARY
                              "' < keys > transcript 2> errors";
  const int raw = std::system(command.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

TEST(ConversionBinary, WorkedExampleFromScriptedKeys) {
  TempDir dir;
  dir.write("hello.txt", testing::workedInput);
  ASSERT_EQ(runBinary(dir, "1\rHELLO.TXT\rout.ps\r1\r5\r"), 0) << dir.read("errors");
  EXPECT_EQ(dir.read("out.ps"), testing::workedOutput);
  EXPECT_NE(dir.read("transcript").find(" FILE BEING WRITTEN "), std::string::npos);
}

// A custom style of two landscape columns of three lines each, typed as the
// six answers after choice 7: seven lines fill one page and start a second.
TEST(ConversionBinary, CustomStyleRendersAsTyped) {
  TempDir dir;
  std::string text;
  for (int i = 1; i <= 7; ++i) text += "row " + std::to_string(i) + "\r\n";
  dir.write("ROWS.TXT", text);
  ASSERT_EQ(runBinary(dir, "1\rROWS.TXT\rROWS.PS\r7\r10\r20\r500\r440\r2\r1\r5\r"), 0) << dir.read("errors");
  const auto pages = testing::renderedPages(dir.path() / "ROWS.PS", true);
  ASSERT_EQ(pages.size(), 2u);
  ASSERT_EQ(pages[0].size(), 6u);
  for (std::size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(pages[0][i].text, "row " + std::to_string(i + 1));
    EXPECT_EQ(pages[0][i].x, i < 3 ? 18 : 380);
    EXPECT_EQ(pages[0][i].y, 500 - static_cast<int>(i % 3) * 20);
  }
  ASSERT_EQ(pages[1].size(), 1u);
  EXPECT_EQ(pages[1][0].text, "row 7");
}

// A code page 437 file from the old system, read back off the page: its
// letters as themselves, its box drawing as the stand-ins.
TEST(ConversionBinary, TheTextEncodingSettingDecodesTheFile) {
  TempDir dir;
  dir.write("OLD.TXT", "\xC9\xCD\xCD\xBB\r\n\xBA\x82\x81\xBA\r\n\xC8\xCD\xCD\xBC\r\n");
  ASSERT_EQ(runBinary(dir, "1\rOLD.TXT\rOLD.PS\r1\r5\r", "PAGEWERK_TEXT_ENCODING=cp437 "), 0) << dir.read("errors");
  const auto pages = testing::renderedPages(dir.path() / "OLD.PS", false);
  ASSERT_EQ(pages.size(), 1u);
  std::vector<std::string> texts;
  for (const testing::TextRun& run : pages[0]) texts.push_back(run.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"+--+", "|\xC3\xA9\xC3\xBC|", "+--+"}));
}

}  // namespace
}  // namespace pagewerk
