// PAGEWERK_LINE_COMPRESSION in the real binary against the virtual printer:
// a compressed job prints the same pages as the uncompressed one (their
// count, their text as pdftotext reads it, page 1 rendered), for a text job
// in every preset style, a PostScript file with every byte value in its
// strings and a PDF through pdftops; `auto` against printers of each level
// and one that does not answer, over the serial line and through ser2net's
// RFC 2217 accepter; and a value the program does not know.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "e2e/printing_e2e.hpp"
#include "support/pdf_making.hpp"
#include "support/scoped_variable.hpp"
#include "support/ser2net_process.hpp"

namespace pagewerk::testing {
namespace {

const char* const lzwFilter = "/ASCII85Decode filter /LZWDecode filter cvx exec";
const char* const flateFilter = "/ASCII85Decode filter /FlateDecode filter cvx exec";

struct Printed {
  std::string capture;
  std::string transcript;
  int pages = -1;
  std::string text;    // pdftotext of the printed job
  std::string render;  // page 1 as a PNG
};

// One run of the program in a directory of its own with the given files,
// keys and compression, against a fresh virtual printer (with extra
// options), through ser2net's RFC 2217 accepter when asked.
Printed print(const std::string& name, const std::vector<std::pair<std::string, std::string>>& files,
              const std::string& keys, std::optional<std::string> compression,
              std::vector<std::string> printerOptions = {}, bool throughSer2net = false, bool paper = true) {
  TempDir dir;
  for (const auto& [file, bytes] : files) dir.write(file, bytes);
  VirtualPrinter printer(dir.path(), std::move(printerOptions));
  std::unique_ptr<Ser2netProcess> server;
  std::filesystem::path com1 = printer.link();
  if (throughSer2net) {
    server = std::make_unique<Ser2netProcess>(dir.path(), std::filesystem::read_symlink(printer.link()).string());
    com1 = server->rfc2217Url();
  }
  const ScopedVariable setting("PAGEWERK_LINE_COMPRESSION", compression);
  Printed printed;
  const ScriptedRun run = runScripted(dir.path(), keys, com1, 90);
  EXPECT_EQ(run.status, 0) << name << ": " << dir.read("errors");
  printed.transcript = run.transcript;
  printed.capture = printer.settledCapture();
  const auto pdf = printer.jobsDir() / "job-1.pdf";
  if (!paper) {
    printed.pages = std::filesystem::exists(pdf) ? pdfPageCount(pdf) : 0;
    return printed;
  }
  settledPrintedPages(printer.jobsDir());
  printed.pages = pdfPageCount(pdf);
  EXPECT_TRUE(commandOutput("pdftotext -layout " + shellQuoted(pdf.string()) + " - 2>&1", printed.text))
      << printed.text;
  EXPECT_TRUE(commandOutput("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pnggray -r36 -dFirstPage=1 -dLastPage=1 "
                            "-sOutputFile=- " + shellQuoted(pdf.string()) + " 2>/dev/null",
                            printed.render));
  return printed;
}

// The same job uncompressed, then with LZW and with Flate: the same paper.
void expectSamePaperCompressed(const std::string& name, const std::vector<std::pair<std::string, std::string>>& files,
                               const std::string& keys, std::optional<int> pages) {
  const Printed plain = print(name, files, keys, "off");
  if (pages) {
    ASSERT_EQ(plain.pages, *pages) << plain.transcript;
  }
  ASSERT_GT(plain.pages, 0) << plain.transcript;
  EXPECT_EQ(plain.capture.find("/ASCII85Decode"), std::string::npos);
  for (const auto& [compression, filter, shown] :
       {std::tuple{"lzw", lzwFilter, "compressed (LZW) to "}, std::tuple{"flate", flateFilter, "compressed (Flate) to "}}) {
    SCOPED_TRACE(std::string(name) + " with " + compression);
    const Printed packed = print(name, files, keys, compression);
    EXPECT_NE(packed.capture.find(filter), std::string::npos);
    EXPECT_LT(packed.capture.size(), plain.capture.size());
    EXPECT_EQ(packed.pages, plain.pages);
    EXPECT_EQ(packed.text, plain.text);
    EXPECT_TRUE(packed.render == plain.render && !plain.render.empty()) << "page 1 looks different";
    EXPECT_NE(packed.transcript.find(shown), std::string::npos);
    EXPECT_EQ(packed.transcript.find("Error"), std::string::npos) << packed.transcript;
  }
}

std::string textFile() {
  std::string text;
  for (int i = 1; i <= 150; ++i) {
    text += "line " + std::to_string(i) + ": (parentheses) \\backslash\\ \ttab, the quick brown fox " +
            std::to_string(i * 7919 % 1000) + "\r\n";
    if (i % 70 == 0) text += "\f";
  }
  return text;
}

class EveryPreset : public ::testing::TestWithParam<int> {};

TEST_P(EveryPreset, ATextJobPrintsTheSamePagesCompressed) {
  const int preset = GetParam();
  expectSamePaperCompressed("text, preset " + std::to_string(preset), {{"job.txt", textFile()}},
                            "2\rJOB.TXT\r" + std::to_string(preset) + "\r5\r", std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(LineCompression, EveryPreset, ::testing::Range(1, 7));

// Every byte value in strings, the line's control codes (and the string
// delimiters) written as escapes; each line shows its string's sum, so that
// a byte changed on the way shows on paper.
std::string everyByteFile() {
  std::string file = "%!PS\r\n/Courier findfont 9 scalefont setfont\r\n";
  for (int row = 0; row < 16; ++row) {
    std::string string;
    for (int column = 0; column < 16; ++column) {
      const int byte = row * 16 + column;
      if (byte == 3 || byte == 4 || byte == 17 || byte == 19 || byte == 20 || byte == '(' || byte == ')' ||
          byte == '\\' || byte == '\r' || byte == '\n') {
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\%03o", byte);
        string += escape;
      } else {
        string += static_cast<char>(byte);
      }
    }
    file += "72 " + std::to_string(750 - 20 * row) + " moveto (" + string + ") dup show ( = ) show " +
            "0 exch { add } forall 10 string cvs show\r\n";
  }
  return file + "showpage\r\n";
}

TEST(LineCompression, APostScriptFileWithEveryByteValuePrintsTheSamePagesCompressed) {
  expectSamePaperCompressed("every byte value", {{"bytes.ps", everyByteFile()}}, "3\rBYTES.PS\r5\r", 1);
}

TEST(LineCompression, APdfThroughPdftopsPrintsTheSamePagesCompressed) {
  TempDir made;
  std::string postScript = "%!PS\n/Times-Roman findfont 14 scalefont setfont\n";
  for (int page = 1; page <= 3; ++page) {
    for (int line = 0; line < 40; ++line) {
      postScript += "72 " + std::to_string(760 - 17 * line) + " moveto (Page " + std::to_string(page) + ", line " +
                    std::to_string(line) + ": a text in a proportional font) show\n";
    }
    postScript += "newpath 300 300 100 0 360 arc stroke showpage\n";
  }
  writePdf(made.path() / "doc.pdf", postScript);
  expectSamePaperCompressed("PDF", {{"doc.pdf", fileText(made.path() / "doc.pdf")}}, "3\rDOC.PDF\r5\r", 3);
}

struct AutoCase {
  const char* name;
  std::vector<std::string> printerOptions;
  const char* filter;  // none: uncompressed
};

// A PDF goes with `auto` unless told otherwise.
void expectAutoChoices(bool throughSer2net) {
  TempDir made;
  writePdf(made.path() / "doc.pdf",
           "%!PS\n/Courier findfont 12 scalefont setfont 72 700 moveto (asked its level) show showpage\n");
  const std::string pdf = fileText(made.path() / "doc.pdf");
  const AutoCase cases[] = {
      {"level 1", {"--level", "1"}, nullptr},
      {"level 2", {"--level", "2"}, lzwFilter},
      {"level 3", {"--level", "3"}, flateFilter},
      {"no answer", {"--silent"}, nullptr},
  };
  for (const AutoCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Printed printed = print(c.name, {{"doc.pdf", pdf}}, "3\rDOC.PDF\r5\r", std::nullopt, c.printerOptions,
                                  throughSer2net);
    EXPECT_NE(printed.capture.find("(%%[ languagelevel: ) print"), std::string::npos);
    EXPECT_EQ(printed.pages, 1) << printed.transcript;
    EXPECT_NE(printed.text.find("asked its level"), std::string::npos);
    if (c.filter) {
      EXPECT_NE(printed.capture.find(c.filter), std::string::npos);
    } else {
      EXPECT_EQ(printed.capture.find("/ASCII85Decode filter /"), std::string::npos);
      EXPECT_EQ(printed.transcript.find("compressed ("), std::string::npos);
    }
    if (c.printerOptions[0] != "--silent") {
      EXPECT_NE(printed.transcript.find("%%[ languagelevel: " + c.printerOptions[1] + " ]%%"), std::string::npos)
          << printed.transcript;
    }
  }
}

TEST(LineCompression, AutoChoosesByTheLevelOverTheSerialLine) { expectAutoChoices(false); }

TEST(LineCompression, AutoChoosesByTheLevelThroughSer2netsRfc2217Accepter) { expectAutoChoices(true); }

// The printer's answer is kept while the program runs: of two PDF jobs on
// the same line only the first asks; a reset, after which the printer may
// be another, makes the next job ask again.
TEST(LineCompression, TwoPdfJobsAskTheLevelOnceAndAJobAfterAResetAsksAgain) {
  TempDir made;
  writePdf(made.path() / "doc.pdf", "%!PS\n/Courier findfont 12 scalefont setfont 72 700 moveto (asked once) show showpage\n");
  const Printed printed = print("three jobs", {{"doc.pdf", fileText(made.path() / "doc.pdf")}},
                                "3\rDOC.PDF\r3\rDOC.PDF\r4\r\r3\rDOC.PDF\r5\r", std::nullopt, {}, false, false);
  const auto count = [&](const std::string& what) {
    std::size_t found = 0;
    for (std::size_t at = printed.capture.find(what); at != std::string::npos; at = printed.capture.find(what, at + 1)) {
      ++found;
    }
    return found;
  };
  EXPECT_EQ(count("(%%[ languagelevel: ) print"), 2u) << printed.transcript;
  EXPECT_EQ(count(flateFilter), 3u) << printed.transcript;
}

// What a level 1 printer does with a filter it lacks, and a level 2 one
// with Flate: the job fails on the printer, which says so.
TEST(LineCompression, AFilterThePrinterLacksFailsThereAsOnSuchAPrinter) {
  const std::pair<const char*, const char*> cases[] = {{"lzw", "1"}, {"flate", "2"}};
  for (const auto& [compression, level] : cases) {
    SCOPED_TRACE(std::string(compression) + " at level " + level);
    const Printed printed =
        print(compression, {{"job.ps", everyByteFile()}}, "3\rJOB.PS\r5\r", compression, {"--level", level}, false,
              false);
    EXPECT_NE(printed.transcript.find("%%[ Error: undefined; OffendingCommand: filter ]%%"), std::string::npos)
        << printed.transcript;
    EXPECT_EQ(printed.pages, 0);
  }
}

TEST(LineCompression, AnUnknownValueIsRefusedAtStartWithExitStatusTwo) {
  for (const char* value : {"yes", "gzip", "lzw2"}) {
    SCOPED_TRACE(value);
    TempDir dir;
    const ScopedVariable compression("PAGEWERK_LINE_COMPRESSION", value);
    const ScriptedRun run = runScripted(dir.path(), "", dir.path() / "no-printer", 10);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.transcript, "") << "the program started";
    EXPECT_EQ(dir.read("errors"),
              "pagewerk: PAGEWERK_LINE_COMPRESSION must be off, auto, lzw or flate (or unset for auto with a PDF and "
              "off otherwise).\n");
  }
}

}  // namespace
}  // namespace pagewerk::testing
