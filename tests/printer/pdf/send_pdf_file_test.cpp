// Choice 3 with a PDF on the in-memory line: converted by pdftops in a
// private temporary directory and sent inside the same framing as any
// PostScript file; a PDF that cannot be converted leaves the printer alone.
#include <gtest/gtest.h>

#include <string>

#include "console/failure.hpp"
#include "console/session.hpp"
#include "printer/send_postscript_file.hpp"
#include "printer/printer_fixture.hpp"
#include "support/file_text.hpp"
#include "support/pdf_making.hpp"
#include "support/pdf_reading.hpp"
#include "support/printer_job_bytes.hpp"
#include "support/scoped_variable.hpp"

namespace pagewerk {
namespace {

using testing::PrinterFixture;
using testing::TempDir;

const std::string twoPages =
    "%!PS\n/Courier findfont 12 scalefont setfont\n"
    "72 700 moveto (First page alpha) show showpage\n"
    "72 700 moveto (Second page bravo) show showpage\n";

// The conversion's temporary files land in a directory of the test's own,
// so that what is left there can be seen.
void sendWithTemporaryFilesIn(Session& session, const std::string& name, const TempDir& temporary) {
  testing::ScopedVariable tmpdir("TMPDIR", temporary.path().string());
  sendPostScriptFile(session, name);
}

struct PdfFixture {
  // Uncompressed, so that the PostScript can be read on the line (the
  // compressed PDF jobs have tests of their own).
  explicit PdfFixture(PdfHandling handling) {
    f.t->settings.pdfHandling = handling;
    f.t->settings.lineCompression = LineCompression::off;
    testing::writePdf(f.t.drive.path() / "two.pdf", twoPages);
  }
  // What the printer received between the framing commands; empty with a
  // test failure when the framing is not there.
  std::string sentMiddle() {
    const std::string sent = f.line.sent();
    const std::string& start = testing::postScriptJobStart;
    const std::string& end = testing::jobEnd;
    EXPECT_TRUE(sent.starts_with(start) && sent.ends_with(end)) << sent.substr(0, 200);
    if (sent.size() < start.size() + end.size()) return {};
    return sent.substr(start.size(), sent.size() - start.size() - end.size());
  }

  void send() { sendWithTemporaryFilesIn(*f.t, "TWO.PDF", temporary); }

  TempDir temporary;
  PrinterFixture f;
};

TEST(SendPdfFile, APdfGoesAsPostScriptOfEitherLevelOrEitherConverterWithItsPagesAndText) {
  for (const auto& [handling, level] : {std::pair{PdfHandling::level2, "2"}, std::pair{PdfHandling::level1, "1"},
                                        std::pair{PdfHandling::gsLevel2, "2"}}) {
    SCOPED_TRACE(std::string("level ") + level);
    PdfFixture p(handling);
    p.send();
    const std::string middle = p.sentMiddle();
    EXPECT_TRUE(middle.starts_with("%!PS")) << middle.substr(0, 100);
    EXPECT_EQ(middle.find("%PDF-"), std::string::npos);
    EXPECT_NE(middle.find(std::string("%%LanguageLevel: ") + level), std::string::npos);
    EXPECT_EQ(p.f.line.openCount(), 1);

    EXPECT_TRUE(testing::entriesBelow(p.temporary.path()).empty());
    const auto readBack = p.f.t.drive.write("read-back.ps", middle);
    EXPECT_NE(testing::pdfPageText(readBack, 1).find("First page alpha"), std::string::npos);
    EXPECT_NE(testing::pdfPageText(readBack, 2).find("Second page bravo"), std::string::npos);
    EXPECT_EQ(p.f.t.terminal.row(1), testing::sendingHeading);
    EXPECT_EQ(p.f.t->channels.find(1), nullptr);
    EXPECT_FALSE(p.f.line.isOpen());
  }
}

// Readers take a PDF whose header comes after up to 1024 bytes of
// something else; so does the conversion. Further in, it is no PDF.
TEST(SendPdfFile, AHeaderAfterUpTo1024OtherBytesIsAPdfStill) {
  // With the line end after them, 1022 bytes put the header at offset 1024.
  for (const std::size_t before : {std::size_t{1}, std::size_t{59}, std::size_t{1022}, std::size_t{1023}}) {
    SCOPED_TRACE(std::to_string(before) + " bytes before the header");
    PdfFixture p(PdfHandling::level2);
    const std::string file =
        std::string(before, 'x') + "\r\n" + testing::fileText(p.f.t.drive.path() / "two.pdf");
    p.f.t.drive.write("two.pdf", file);
    p.send();
    const std::string middle = p.sentMiddle();
    if (before + 2 > 1024) {
      EXPECT_EQ(middle, file);
      continue;
    }
    EXPECT_TRUE(middle.starts_with("%!PS")) << middle.substr(0, 100);
    const auto readBack = p.f.t.drive.write("read-back.ps", middle);
    EXPECT_NE(testing::pdfPageText(readBack, 2).find("Second page bravo"), std::string::npos);
  }
}

TEST(SendPdfFile, RawSendsThePdfByteForByte) {
  PdfFixture p(PdfHandling::raw);
  p.send();
  EXPECT_EQ(p.sentMiddle(), testing::fileText(p.f.t.drive.path() / "two.pdf"));
}

// What pdftops itself says first about a file it cannot read.
std::string firstErrorLineOf(const std::filesystem::path& file) {
  std::string output;
  testing::commandOutput("pdftops " + file.string() + " /dev/null 2>&1", output);
  for (std::size_t start = 0; start < output.size();) {
    const std::size_t end = output.find('\n', start);
    const std::string line = output.substr(start, end - start);
    if (line.find("Error") != std::string::npos) return line;
    start = end == std::string::npos ? output.size() : end + 1;
  }
  return "(pdftops reported no error for " + file.string() + ")";
}

TEST(SendPdfFile, APdfThatCannotBeConvertedOpensNothingAndSaysWhy) {
  TempDir made;
  testing::writePdf(made.path() / "two.pdf", twoPages);
  std::string output;
  ASSERT_TRUE(testing::commandOutput("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pdfwrite -sOwnerPassword=owner "
                                     "-sUserPassword=user -sOutputFile=" + (made.path() / "locked.pdf").string() +
                                         " " + (made.path() / "two.pdf").string(),
                                     output))
      << output;
  const std::string whole = testing::fileText(made.path() / "two.pdf");
  const std::pair<const char*, std::string> cases[] = {
      {"damaged: cut off half-way", whole.substr(0, whole.size() / 2)},
      {"only the first bytes of a PDF", "%PDF-"},
      {"not a PDF after all", "%PDF-1.4 is what this letter talks about\r\n"},
      {"encrypted with a password", testing::fileText(made.path() / "locked.pdf")},
  };
  TempDir temporary;
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    PrinterFixture f;
    const auto file = f.t.drive.write("job.pdf", bytes);
    f.t.terminal.type("\n");
    sendWithTemporaryFilesIn(*f.t, "JOB.PDF", temporary);
    EXPECT_EQ(f.line.openCount(), 0);
    EXPECT_EQ(f.line.sent(), "");
    EXPECT_EQ(f.t.terminal.row(1), testing::sendingHeading);
    EXPECT_EQ(f.t.terminal.row(3), "Converting C:\\JOB.PDF to PostScript level 2");
    EXPECT_EQ(f.t.terminal.row(4), ("This PDF cannot be converted: " + firstErrorLineOf(file)).substr(0, 79));
    EXPECT_EQ(f.t.terminal.row(5), "Press return to continue");
    EXPECT_EQ(f.t.terminal.keysLeft(), 0u);
    EXPECT_EQ(f.t->channels.find(1), nullptr);
    EXPECT_TRUE(testing::entriesBelow(temporary.path()).empty());
  }
}

TEST(SendPdfFile, AMissingConverterIsNamedWithItsPackage) {
  for (const auto& [handling, complaint] :
       {std::pair{PdfHandling::level2, "pdftops is missing: install poppler-utils"},
        std::pair{PdfHandling::gsLevel2, "gs is missing: install ghostscript"}}) {
    SCOPED_TRACE(complaint);
    PdfFixture p(handling);
    TempDir emptyPath;
    testing::ScopedVariable path("PATH", emptyPath.path().string());
    p.f.t.terminal.type("\n");
    p.send();
    EXPECT_EQ(p.f.line.openCount(), 0);
    EXPECT_EQ(p.f.t.terminal.row(4), std::string("This PDF cannot be converted: ") + complaint);
    EXPECT_EQ(p.f.t.terminal.row(5), "Press return to continue");
    EXPECT_TRUE(testing::entriesBelow(p.temporary.path()).empty());
  }
}

TEST(SendPdfFile, TheBreakKeyStopsTheConversionAndSendsNothing) {
  PdfFixture p(PdfHandling::level2);
  p.f.t.terminal.type("\x03");
  try {
    p.send();
    ADD_FAILURE() << "the conversion went on after the break key";
  } catch (const Failure& ending) {
    EXPECT_EQ(ending.kind(), Failure::Kind::breakKey);
  }
  EXPECT_EQ(p.f.line.openCount(), 0);
  EXPECT_TRUE(testing::entriesBelow(p.temporary.path()).empty());
  EXPECT_TRUE(testing::processesMentioning(p.temporary.path().string()).empty());
}

}  // namespace
}  // namespace pagewerk
