// The input-file selection in the real binary at an 80x25 terminal: a name
// that fails, a listing by mask, then a name that opens.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "e2e/terminal_e2e.hpp"
#include "support/file_text.hpp"

namespace pagewerk::testing {
namespace {

void answer(TmuxScreen& tmux, const std::string& text) {
  tmux.type(text);
  tmux.press("Enter");
}

int rowHolding(const TmuxScreen& tmux, const std::string& text) {
  const auto rows = tmux.rows();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].find(text) != std::string::npos) return static_cast<int>(i) + 1;
  }
  return 0;
}

TEST(InputFileSelectionOnATerminal, AFailedNameAListingThenAGoodName) {
  TmuxScreen tmux;
  std::ofstream(tmux.scratch() / "notes.txt") << "a note\r\n";
  std::ofstream(tmux.scratch() / "Letter.TXT") << "a letter\r\n";
  startWithProgram(tmux, "exec \"$PAGEWERK\"");
  ASSERT_TRUE(tmux.waitFor("Choice?")) << tmux.text();
  answer(tmux, "1");
  ASSERT_TRUE(tmux.waitFor("filename:")) << tmux.text();
  EXPECT_EQ(tmux.row(4), "filename:");

  answer(tmux, "missing.txt");
  ASSERT_TRUE(tmux.waitFor("Enter a mask to see file list:")) << tmux.text();
  EXPECT_EQ(tmux.row(4), "filename: missing.txt");
  EXPECT_EQ(tmux.row(5), "File not found");

  answer(tmux, "*.txt");
  ASSERT_TRUE(tmux.waitFor("Another filename:")) << tmux.text();
  EXPECT_EQ(tmux.row(6), "Enter a mask to see file list: *.txt");
  EXPECT_EQ(tmux.row(7), "C:\\");
  const std::string entries = tmux.row(8);
  EXPECT_TRUE(entries == "NOTES   .TXT      LETTER  .TXT" || entries == "LETTER  .TXT      NOTES   .TXT") << entries;
  EXPECT_NE(tmux.row(9).find(" Bytes free"), std::string::npos) << tmux.text();
  EXPECT_EQ(tmux.row(10), "Another filename:");

  tmux.type("NOTES.TXT");
  ASSERT_TRUE(tmux.waitFor("Another filename: NOTES.TXT")) << tmux.text();
  tmux.press("Enter");
  // The name opened, so the selection is over and the conversion asks for its output.
  ASSERT_TRUE(tmux.waitFor("Output file name ?")) << tmux.text();
  EXPECT_EQ(tmux.row(10), "Another filename: NOTES.TXT");
  EXPECT_EQ(tmux.row(11), "Output file name ?");
  EXPECT_EQ(rowHolding(tmux, "File not found"), 5) << tmux.text();
  tmux.press("C-c");
  ASSERT_TRUE(tmux.waitFor("Hit any key to return to system")) << tmux.text();
  tmux.type("k");
  EXPECT_EQ(tmux.waitForExit(), 0) << tmux.text();
}

// A name that fills "filename: " to column 80, typed straight or one longer
// and shrunk back with Backspace: "File not found" lands right below it.
TEST(InputFileSelectionOnATerminal, ANameBackAtColumn80LeavesOneLineEnd) {
  for (const bool shrunk : {false, true}) {
    SCOPED_TRACE(shrunk ? "71 characters and Backspace" : "70 characters");
    TmuxScreen tmux;
    startWithProgram(tmux, "exec \"$PAGEWERK\"");
    ASSERT_TRUE(tmux.waitFor("Choice?")) << tmux.text();
    answer(tmux, "1");
    ASSERT_TRUE(tmux.waitFor("filename:")) << tmux.text();
    const std::string name(70, 'n');
    if (shrunk) {
      tmux.type(name + "x");
      // The 71st character wraps onto the next row.
      ASSERT_TRUE(tmux.waitFor(name + "\nx\n")) << tmux.text();
      tmux.press("BSpace");
      ASSERT_TRUE(tmux.waitForGone(name + "\nx\n")) << tmux.text();
    } else {
      tmux.type(name);
      ASSERT_TRUE(tmux.waitFor(name)) << tmux.text();
    }
    EXPECT_EQ(tmux.cursor(), (std::pair<int, int>{4, 80}));
    tmux.press("Enter");
    ASSERT_TRUE(tmux.waitFor("Enter a mask to see file list:")) << tmux.text();
    EXPECT_EQ(tmux.row(4), "filename: " + name);
    EXPECT_EQ(tmux.row(5), "File not found") << tmux.text();
    EXPECT_EQ(tmux.row(6), "Enter a mask to see file list:") << tmux.text();
    tmux.press("C-c");
    ASSERT_TRUE(tmux.waitFor("Hit any key to return to system")) << tmux.text();
    tmux.type("k");
    EXPECT_EQ(tmux.waitForExit(), 0) << tmux.text();
  }
}

// In a UTF-8 locale a host name with an accent is listed and typed in code
// page 437 (é is 130, its capital É), and a new name typed so is created in
// UTF-8; a name with a blank before its dot has no short name: it is not
// listed, and typed it is a bad file name.
TEST(InputFileSelectionOnATerminal, NamesWithAccentsAndBlanks) {
  TmuxScreen tmux;
  std::ofstream(tmux.scratch() / "café.txt") << "un café\r\n";
  std::ofstream(tmux.scratch() / "trail .txt") << "trailing\r\n";
  startWithProgram(tmux, "exec \"$PAGEWERK\"");
  ASSERT_TRUE(tmux.waitFor("Choice?")) << tmux.text();
  answer(tmux, "1");
  ASSERT_TRUE(tmux.waitFor("filename:")) << tmux.text();
  answer(tmux, "trail .txt");
  ASSERT_TRUE(tmux.waitFor("Enter a mask to see file list:")) << tmux.text();
  EXPECT_EQ(tmux.row(5), "Bad file name") << tmux.text();
  answer(tmux, "*.txt");
  ASSERT_TRUE(tmux.waitFor("Another filename:")) << tmux.text();
  EXPECT_EQ(tmux.row(8), "CAFÉ    .TXT") << tmux.text();
  answer(tmux, "café.txt");
  ASSERT_TRUE(tmux.waitFor("Output file name ?")) << tmux.text();
  answer(tmux, "noté.ps");
  ASSERT_TRUE(tmux.waitFor("Select printing option")) << tmux.text();
  answer(tmux, "1");
  ASSERT_TRUE(tmux.waitFor("Choice?")) << tmux.text();
  answer(tmux, "5");
  EXPECT_EQ(tmux.waitForExit(), 0) << tmux.text();
  EXPECT_TRUE(std::filesystem::exists(tmux.scratch() / "noté.ps"));
  EXPECT_FALSE(std::filesystem::exists(tmux.scratch() / "not\x82.ps"));
  EXPECT_NE(fileText(tmux.scratch() / "noté.ps").find("(un caf"), std::string::npos)
      << fileText(tmux.scratch() / "noté.ps");
}

}  // namespace
}  // namespace pagewerk::testing
