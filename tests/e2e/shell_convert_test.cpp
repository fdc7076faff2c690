// pagewerk convert from the shell: the same bytes as choice 1 of the menu
// for every style, from a file, from standard input and into -o; several
// files as one document whose files each start a page; and the refusals,
// each one line on standard error with its exit status.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/command_run.hpp"
#include "e2e/scripted_run.hpp"
#include "support/file_text.hpp"
#include "support/pdf_reading.hpp"
#include "support/printer_job_bytes.hpp"
#include "support/test_session.hpp"

namespace pagewerk::testing {
namespace {

// Escapes, a tab, a form feed, an empty line, a long line, bytes past 127,
// and enough lines for more than a page in every preset.
std::string sampleText() {
  std::string text = "Hello (world) \\ back\r\na\tb\r\n\r\nbefore\fafter\r\n" + std::string(300, 'w') + "\r\n";
  // The first word carries a valid two-byte UTF-8 character, the second a lone byte EF, so the
  // text as a whole is not valid UTF-8 and both kinds of byte pass through each conversion.
  text += "caf\xC3\xA9 na\xEFve\r\n";
  for (int i = 1; i <= 160; ++i) text += "line " + std::to_string(i) + "\r\n";
  return text;
}

// What choice 1 writes for IN.TXT with the style keys given, read back.
std::string menuConversion(const TempDir& dir, const std::string& styleKeys, const std::string& environment = "") {
  // EveryStyleWritesChoiceOnesBytes calls this once per style in one directory. Without the
  // removal, a run that wrote nothing would hand back the previous style's document.
  std::filesystem::remove(dir.path() / "MENU.PS");
  const ScriptedRun run = [&] {
    // For styleKeys "1\r" the program reads 1, IN.TXT, MENU.PS, 1 and then 5, which leaves the
    // menu. The style keys must answer every question the style asks, or the 5 is taken as one of
    // the answers.
    std::ofstream(dir.path() / "keys", std::ios::binary) << "1\rIN.TXT\rMENU.PS\r" + styleKeys + "5\r";
    ScriptedRun r;
    // runScripted has no place for extra settings, so the command is built here. The environment
    // text is glued to "LC_ALL=" and must end in a blank when it is not empty. The port is a path
    // that does not exist, as a conversion needs no printer.
    const int raw = std::system(
        scriptedCommand(dir.path(), "/nonexistent", environment, "< keys > transcript", 40).c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
  }();
  // An ASSERT cannot stand in a function that returns a value, so a failed run is recorded here
  // and the text is still returned for the caller to compare.
  EXPECT_EQ(run.status, 0);
  return fileText(dir.path() / "MENU.PS");
}

// One style in its two spellings. Both must ask for the same layout, since the test compares the
// two outputs byte for byte.
struct StyleCase {
  const char* option;  // as convert takes it
  const char* keys;    // as the style menu takes it
};

// The options also go through the ways to attach a value: apart, after "=", and joined to the
// short letter. In the last case the menu's 7 opens the custom style and the six numbers follow in
// the option's order: X 10, Y 11, FIRST 700, LAST 40, COLUMNS 2, ORIENTATION 1.
const StyleCase styleCases[] = {
    {"-s 1", "1\r"},
    {"-s 2", "2\r"},
    {"--style 3", "3\r"},
    {"--style=4", "4\r"},
    {"-s5", "5\r"},
    {"-s 6", "6\r"},
    {"--style 10,11,700,40,2,1", "7\r10\r11\r700\r40\r2\r1\r"},
};

TEST(ShellConvert, EveryStyleWritesChoiceOnesBytes) {
  const TempDir dir;
  dir.write("in.txt", sampleText());
  for (const StyleCase& c : styleCases) {
    SCOPED_TRACE(c.option);
    const std::string expected = menuConversion(dir, c.keys);
    // Two empty files would compare equal, so the menu's document must have some size before
    // anything is measured against it.
    ASSERT_GT(expected.size(), 1000u);
    const std::string option = c.option;
    const CommandRun toOutput = runInShell(dir.path(), "\"$PAGEWERK\" convert " + option + " in.txt > out.ps 2> err");
    EXPECT_EQ(toOutput.status, 0) << fileText(dir.path() / "err");
    EXPECT_EQ(fileText(dir.path() / "out.ps"), expected) << "FILE > OUT";
    EXPECT_EQ(fileText(dir.path() / "err"), "");
    // With no file named, convert reads standard input.
    const CommandRun fromInput = runInShell(dir.path(), "cat in.txt | \"$PAGEWERK\" convert " + option + " > piped.ps");
    EXPECT_EQ(fromInput.status, 0);
    EXPECT_EQ(fileText(dir.path() / "piped.ps"), expected) << "from a pipe";
    // -o replaces what was there, however long, as choice 1 does.
    dir.write("named.ps", std::string(200000, 'x'));
    // The lone "-" names standard input. Any x left after the new text would break the comparison,
    // so the old file has to be cut to the new length.
    const CommandRun named = runInShell(dir.path(), "\"$PAGEWERK\" convert " + option + " -o named.ps - < in.txt");
    EXPECT_EQ(named.status, 0);
    EXPECT_EQ(fileText(dir.path() / "named.ps"), expected) << "-o from standard input";
  }
}

TEST(ShellConvert, TheTextEncodingSettingOrOptionAsChoiceOne) {
  const TempDir dir;
  // Latin-1 reads the high bytes as é, ï and ©, code page 437 as Θ, ∩ and ⌐, so the choice of
  // encoding matters for this text.
  dir.write("in.txt", "caf\xE9 na\xEFve \xA9\r\nplain\r\n");
  const std::string expected = menuConversion(dir, "1\r", "PAGEWERK_TEXT_ENCODING=latin1 ");
  ASSERT_NE(expected.find("/Courier"), std::string::npos);
  EXPECT_EQ(runInShell(dir.path(), "PAGEWERK_TEXT_ENCODING=latin1 \"$PAGEWERK\" convert in.txt > env.ps").status, 0);
  EXPECT_EQ(fileText(dir.path() / "env.ps"), expected);
  // The option wins over the setting.
  EXPECT_EQ(
      runInShell(dir.path(), "PAGEWERK_TEXT_ENCODING=cp437 \"$PAGEWERK\" convert --encoding latin1 in.txt > opt.ps")
          .status,
      0);
  EXPECT_EQ(fileText(dir.path() / "opt.ps"), expected);
}

// Ghostscript reads the document: 61 lines make two pages, the next file
// starts the third, the 60 lines of the last fill the fourth.
TEST(ShellConvert, SeveralFilesEachStartANewPage) {
  const TempDir dir;
  dir.write("a.txt", numberedFile(61));
  dir.write("b.txt", "b only\r\n");
  dir.write("c.txt", numberedFile(60));
  // The "-" takes its place among the files, so c.txt comes third although it arrives on standard
  // input.
  ASSERT_EQ(runInShell(dir.path(), "\"$PAGEWERK\" convert a.txt b.txt - -o all.ps < c.txt").status, 0);
  std::string ignored;
  ASSERT_TRUE(commandOutput("gs -q -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -sOutputFile=" +
                                shellQuoted((dir.path() / "all.pdf").string()) + " " +
                                shellQuoted((dir.path() / "all.ps").string()) + " 2>&1",
                            ignored))
      << ignored;
  const auto pdf = dir.path() / "all.pdf";
  ASSERT_EQ(pdfPageCount(pdf), 4);
  EXPECT_NE(pdfPageText(pdf, 2).find("line 61"), std::string::npos);
  // No numbered line on page 3 means that b.txt shares its page neither with the end of a.txt nor
  // with the start of c.txt.
  EXPECT_EQ(pdfPageText(pdf, 3).find("line"), std::string::npos);
  EXPECT_NE(pdfPageText(pdf, 3).find("b only"), std::string::npos);
  EXPECT_NE(pdfPageText(pdf, 4).find("line 1"), std::string::npos);
  EXPECT_NE(pdfPageText(pdf, 4).find("line 60"), std::string::npos);
  // Each file's part is what converting it alone writes.
  std::string parts;
  // The order must be that of the command line above, because the parts are joined and compared as
  // one text.
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
    runInShell(dir.path(), "\"$PAGEWERK\" convert " + std::string(name) + " > part.ps");
    parts += fileText(dir.path() / "part.ps");
  }
  EXPECT_EQ(fileText(dir.path() / "all.ps"), parts);
}

struct Refusal {
  const char* line;      // the bash line, in a directory with in.txt and sub/
  // 2 for a bad command line or setting, 1 for an input or output that fails.
  int status;
  const char* message;   // the one line on standard error, without "pagewerk: "
};

TEST(ShellConvert, RefusalsAndFailuresSayWhyInOneLine) {
  const Refusal cases[] = {
      {"\"$PAGEWERK\" frob", 2, "unknown command or argument 'frob'; see pagewerk --help"},
      {"\"$PAGEWERK\" convert --frob in.txt", 2, "unknown option '--frob' for convert; see pagewerk convert --help"},
      {"\"$PAGEWERK\" convert -s 7 in.txt", 2,
       "bad style '7' for -s: a number 1 to 6, or X,Y,FIRST,LAST,COLUMNS,ORIENTATION (six integers from -32768 to "
       "32767)"},
      {"\"$PAGEWERK\" convert -s 1,2,3 in.txt", 2,
       "bad style '1,2,3' for -s: a number 1 to 6, or X,Y,FIRST,LAST,COLUMNS,ORIENTATION (six integers from -32768 "
       "to 32767)"},
      {"\"$PAGEWERK\" convert -o", 2, "option '-o' needs a value; see pagewerk convert --help"},
      {"\"$PAGEWERK\" convert --encoding klingon in.txt", 2, "--encoding must be one of"},
      {"PAGEWERK_PASSWORD=x \"$PAGEWERK\" convert in.txt", 2, "PAGEWERK_PASSWORD must be"},
      {"\"$PAGEWERK\" convert missing.txt", 1, "missing.txt: No such file or directory"},
      {"\"$PAGEWERK\" convert in.txt missing.txt -o out.ps", 1, "missing.txt: No such file or directory"},
      {"\"$PAGEWERK\" convert sub", 1, "sub: Is a directory"},
      {"\"$PAGEWERK\" convert /dev/zero", 1, "/dev/zero: is a device, not a file"},
      {"\"$PAGEWERK\" convert in.txt -o sub", 1, "sub: Is a directory"},
      {"\"$PAGEWERK\" convert in.txt -o nodir/out.ps", 1, "nodir/out.ps: No such file or directory"},
      {"\"$PAGEWERK\" convert in.txt -o in.txt", 1, "in.txt: input file is output file; not replaced"},
      {"\"$PAGEWERK\" convert in.txt >> in.txt", 1, "standard output: input file is output file"},
      {"\"$PAGEWERK\" convert in.txt >&-", 1, "standard output: Bad file descriptor"},
      {"\"$PAGEWERK\" convert big.txt | head -c 10 > /dev/null", 1, "standard output: Broken pipe"},
      {"\"$PAGEWERK\" convert in.txt > /dev/full", 1, "standard output: Disk full"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.line);
    const TempDir dir;
    dir.write("in.txt", "text\r\n");
    // Far more than a pipe holds, so convert is still writing when head has taken its 10 bytes and
    // gone.
    dir.write("big.txt", numberedFile(200000));
    std::filesystem::create_directory(dir.path() / "sub");
    // The braces send the errors of the whole line to err, while redirections inside the case,
    // such as ">&-", still apply to its own command.
    const CommandRun run = runInShell(dir.path(), "{ " + std::string(c.line) + "; } 2> err");
    EXPECT_EQ(run.status, c.status);
    const std::string errors = fileText(dir.path() / "err");
    EXPECT_TRUE(errors.starts_with("pagewerk: " + std::string(c.message))) << errors;
    // The first line end must be the last character. Empty text would pass, as both sides are then
    // npos; the check before this one catches that.
    EXPECT_EQ(errors.find('\n'), errors.size() - 1) << "one line: " << errors;
    EXPECT_EQ(fileText(dir.path() / "in.txt"), "text\r\n") << "the input was touched";
    // This matters where in.txt is readable and missing.txt is not: the output may not be created
    // before the later input has failed.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "out.ps")) << "an output was made";
  }
}

TEST(ShellConvert, HelpForEachCommandAndTheList) {
  const TempDir dir;
  for (const char* command : {"convert", "print", "send", "reset", "status"}) {
    SCOPED_TRACE(command);
    const CommandRun run = runInShell(dir.path(), "\"$PAGEWERK\" " + std::string(command) + " --help > out 2> err");
    EXPECT_EQ(run.status, 0);
    const std::string help = fileText(dir.path() / "out");
    EXPECT_TRUE(help.starts_with("Usage: pagewerk " + std::string(command))) << help;
    EXPECT_EQ(fileText(dir.path() / "err"), "");
    std::size_t start = 0;
    // Measures each line without its line end: "ab\ncd\n" gives 2 - 0 and then 5 - 3.
    for (std::size_t end; (end = help.find('\n', start)) != std::string::npos; start = end + 1) {
      EXPECT_LE(end - start, 79u) << help.substr(start, end - start);
    }
  }
  ASSERT_EQ(runInShell(dir.path(), "\"$PAGEWERK\" --help > out").status, 0);
  const std::string list = fileText(dir.path() / "out");
  // The blanks around each name make it match as an entry of the list, not as part of a longer
  // word.
  for (const char* command : {"  convert ", "  print ", "  send ", "  reset ", "  status "}) {
    EXPECT_NE(list.find(command), std::string::npos) << command;
  }
}

}  // namespace
}  // namespace pagewerk::testing
