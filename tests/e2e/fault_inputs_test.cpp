// Bad input for the real binary: random bytes, files of nothing but form
// feeds, file names holding every character the name rules refuse, answers
// at the line editor's 255 characters. Each run must end normally with its
// output readable by Ghostscript or with the refusal the program states.
#include <gtest/gtest.h>

#include <future>
#include <random>
#include <string>

#include "e2e/fault_runs.hpp"
#include "support/printer_job_bytes.hpp"
#include "support/scoped_variable.hpp"

namespace pagewerk::testing {
namespace {

using namespace std::chrono_literals;

std::string randomBytes(std::size_t count, unsigned seed, bool withCtrlZ) {
  std::mt19937 generator(seed);
  std::uniform_int_distribution<int> byte(0, 255);
  std::string bytes;
  while (bytes.size() < count) {
    const int value = byte(generator);
    if (value != 26 || withCtrlZ) bytes += static_cast<char>(value);
  }
  return bytes;
}

struct GhostscriptRun {
  bool clean = false;  // exit status 0 and no error printed
  int pages = 0;
  std::string output;
};

GhostscriptRun ghostscriptReads(const std::filesystem::path& postscript) {
  GhostscriptRun run;
  run.clean = commandOutput("gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=bbox " + shellQuoted(postscript.string()) +
                                " 2>&1",
                            run.output) &&
              run.output.find("Error") == std::string::npos;
  run.pages = static_cast<int>(occurrences(run.output, "%%BoundingBox"));
  return run;
}

// Converts dir's file with preset 1 into OUT.PS; the program's exit status.
std::optional<int> convert(const TempDir& dir, const std::string& name) {
  RunningProgram program(dir.path(), dir.path() / "no-printer");
  program.type("1\r" + name + "\rOUT.PS\r1\r5\r");
  return program.waitForExit(20s);
}

// The page stream as it goes on the printer line: the file's line ends
// 13 10 become 13. Only for text without the bytes 10 and 13.
std::string onTheLine(std::string stream) {
  std::string line;
  for (std::size_t i = 0; i < stream.size(); ++i) {
    line += stream[i];
    if (stream[i] == '\r' && i + 1 < stream.size() && stream[i + 1] == '\n') ++i;
  }
  return line;
}

struct Printed {
  std::optional<int> status;
  std::string captured;
};

// Choice 2 (text) or 3 (PostScript) of the file on a virtual printer, in a
// directory of its own, then choice 5.
Printed print(const std::string& name, const std::string& contents, const std::string& keys) {
  TempDir dir;
  dir.write(name, contents);
  VirtualPrinter printer(dir.path());
  RunningProgram program(dir.path(), printer.link());
  // Typed at once, choice 5 included: typed ahead, they leave the
  // operation's pauses their time.
  program.type(keys + "5\r");
  Printed printed;
  printed.status = program.waitForExit(60s);
  // The printer starts a Ghostscript at every byte 4 of the random bytes,
  // which on a busy machine can hold its reading up for longer than the
  // usual quiet time.
  printed.captured = printer.settledCapture(std::chrono::milliseconds(2000));
  return printed;
}

TEST(FaultInputs, RandomBytesConvertToPostScriptGhostscriptReadsAndAreSentUnchanged) {
  struct Case {
    const char* what;
    bool withCtrlZ;
  };
  // Every byte as it is, into the strings Ghostscript reads: the rawest
  // text there is (decoded, the same bytes become the font's tamer codes).
  const ScopedVariable encoding("PAGEWERK_TEXT_ENCODING", "bytes");
  for (const Case c : {Case{"bytes 0 to 255 but 26: the whole file is read", false},
                       Case{"bytes 0 to 255: the input ends at the first 26", true}}) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string bytes = randomBytes(64 * 1024, 7, c.withCtrlZ);
    dir.write("random.bin", bytes);
    // The printer starts a Ghostscript for every byte 4 in what it gets, so
    // it is given less.
    const std::string fewer = bytes.substr(0, 2048);
    auto sent = std::async(std::launch::async, print, "random.bin", fewer, "3\rRANDOM.BIN\r");
    auto printedText = std::async(std::launch::async, print, "random.bin", fewer, "2\rRANDOM.BIN\r1\r");
    EXPECT_EQ(convert(dir, "RANDOM.BIN"), 0);
    const std::string stream = dir.read("OUT.PS");
    EXPECT_TRUE(stream.starts_with("/Courier findfont [ 12 0 0 12 0 0] makefont setfont \r\n"));
    const GhostscriptRun gs = ghostscriptReads(dir.path() / "OUT.PS");
    EXPECT_TRUE(gs.clean) << gs.output.substr(0, 2000);
    EXPECT_GE(gs.pages, 1);
    EXPECT_EQ(dir.read("random.bin"), bytes);

    const Printed file = sent.get();
    EXPECT_EQ(file.status, 0);
    EXPECT_EQ(file.captured, postScriptJobStart + fewer + jobEnd);
    const Printed text = printedText.get();
    EXPECT_EQ(text.status, 0);
    EXPECT_TRUE(text.captured.starts_with(textJobStart + presetOnePrologue));
    EXPECT_TRUE(text.captured.ends_with(jobEnd));
  }
}

TEST(FaultInputs, FilesOfOnlyFormFeedsGiveOneEmptyPageForEachOnFileAndPrinter) {
  struct Case {
    const char* what;
    std::string text;
    int pages;
  };
  std::string lines;
  for (int i = 0; i < 40; ++i) lines += "\f\r\n";
  for (const Case& c : {Case{"80 form feeds in one line", std::string(80, '\f'), 80},
                        Case{"40 lines of one form feed", lines, 40}}) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.write("feeds.txt", c.text);
    auto printed = std::async(std::launch::async, print, "feeds.txt", c.text, "2\rFEEDS.TXT\r1\r");
    EXPECT_EQ(convert(dir, "FEEDS.TXT"), 0);
    const std::string stream = dir.read("OUT.PS");
    EXPECT_EQ(occurrences(stream, "() showline \r\n"), static_cast<std::size_t>(c.pages));
    EXPECT_EQ(occurrences(stream, " showpage\r\n"), static_cast<std::size_t>(c.pages));
    EXPECT_EQ(stream.find('\x04'), std::string::npos) << "the last page ended by a form feed has no stream end";
    const GhostscriptRun gs = ghostscriptReads(dir.path() / "OUT.PS");
    EXPECT_TRUE(gs.clean) << gs.output.substr(0, 2000);
    EXPECT_EQ(gs.pages, c.pages);

    const Printed onPrinter = printed.get();
    EXPECT_EQ(onPrinter.status, 0);
    EXPECT_EQ(onPrinter.captured, textJobStart + onTheLine(stream) + jobEnd);
  }
}

// Every character the name rules refuse, each in a name typed at the
// selection's prompts (trapped: "Bad file name", asked again), then one in
// the output name (not trapped: the fatal report, no file made).
TEST(FaultInputs, NamesWithEveryRefusedCharacterAreRefusedAndNothingIsCreated) {
  std::vector<std::string> names;
  for (char refused : std::string("\"+,;<=>[]|:")) names.push_back(std::string("AB") + refused + "C.TXT");
  // The control codes the line editor enters as characters.
  for (int code : {1, 4, 15, 16, 17, 19, 22, 23, 24, 25, 26}) names.push_back(std::string("A") + char(code) + "B");
  // Wildcards: at a file-name prompt, never at the mask prompt between them.
  if (names.size() % 2 != 0) names.push_back("A<B");
  for (const char* wildcard : {"A*.TXT", "NONE.XYZ", "A?.TXT", "NONE.XYZ"}) names.push_back(wildcard);

  TempDir dir;
  dir.write("a.txt", "text\r\n");
  RunningProgram program(dir.path(), dir.path() / "no-printer");
  std::string keys = "1\r";
  for (const auto& name : names) keys += name + "\r";
  keys += "A.TXT\rOUT<1.PS\r";
  program.type(keys);
  EXPECT_EQ(program.waitForExit(10s), 0);
  const std::string transcript = program.transcript();
  // The two masks NONE.XYZ list nothing; every other answer is refused.
  EXPECT_EQ(occurrences(transcript, "\nBad file name\n"), names.size() - 2) << transcript;
  EXPECT_NE(transcript.find("\nBad file name in line 0 of module PAGEWERK at address "), std::string::npos)
      << lastOf(transcript);
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) left.push_back(entry.path().filename());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"a.txt", "errors", "transcript"}));
  EXPECT_EQ(dir.read("a.txt"), "text\r\n");
}

TEST(FaultInputs, AnswersOf255CharactersAreReadWholeAndLongerOnesAreCut) {
  TempDir dir;
  dir.write("a.txt", numberedFile(3));
  const std::string digits(255, '9');
  const std::string letters(255, 'b');
  RunningProgram program(dir.path(), dir.path() / "no-printer");
  // A menu choice, a missing file name (then a mask and the good name), the
  // output name typed 45 characters too long, and a custom style value, each
  // of 255 characters.
  program.type(digits + "\r1\r" + std::string(255, 'a') + "\rA.TXT\rA.TXT\r" + letters + std::string(45, 'c') + "\r7\r" +
               digits + "\r12\r12\r745\r35\r1\r0\r5\r");
  EXPECT_EQ(program.waitForExit(10s), 0);
  const std::string transcript = program.transcript();
  EXPECT_NE(transcript.find("Choice? " + digits + "\n\nOverflow\nRedo from start\n"), std::string::npos) << transcript;
  EXPECT_NE(transcript.find(std::string(255, 'a') + "\nFile not found\n"), std::string::npos) << transcript;
  EXPECT_NE(transcript.find("Output file name ? " + letters + "\n"), std::string::npos) << "the answer is not cut at 255";
  EXPECT_EQ(transcript.find(letters + "c"), std::string::npos) << "a character past 255 was taken";
  EXPECT_NE(transcript.find("Xsize in points: " + digits + "\n\nOverflow\nRedo from start\n"), std::string::npos)
      << transcript;
  // The long name makes the 8.3 name, as typed.
  EXPECT_TRUE(dir.read("bbbbbbbb.bbb").starts_with("/Courier findfont [ 12 0 0 12 0 0] makefont setfont \r\n"));
}

}  // namespace
}  // namespace pagewerk::testing
