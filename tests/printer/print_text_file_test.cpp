#include "printer/print_text_file.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/session.hpp"
#include "support/printer_job_bytes.hpp"
#include "printer_fixture.hpp"

namespace pagewerk {
namespace {

using testing::jobEnd;
using testing::numberedFile;
using testing::PrinterFixture;
using testing::startCommand;

const std::string& jobStart = testing::textJobStart;
const std::string& prologue = testing::presetOnePrologue;
const std::string& columnStart = testing::presetOneColumnStart;
const std::string& pageEnd = testing::pageEndLine;
const std::string& streamEnd = testing::streamEndLine;

struct Printed {
  std::string sent;
  long long elapsedMs = 0;
};

Printed printWithPresetOne(PrinterFixture& f, std::string_view file) {
  f.t.drive.write("job.txt", file);
  f.t.terminal.type("1\n");
  printTextFile(*f.t, "JOB.TXT");
  return {f.line.sent(), f.t.clock.elapsedMs()};
}

struct StreamCase {
  const char* name;
  std::string file;
  std::string afterStatusRequest;  // items 5 to 9
  LongLines longLines = LongLines::wrap;
};

TEST(PrintTextFile, TheWholeByteStreamOnTheLine) {
  const std::string longLine = "(x)\\" + std::string(96, 'y');
  const StreamCase cases[] = {
      {"no lines at all", "", prologue + jobEnd},
      {"60 lines end exactly with the page", numberedFile(60),
       prologue + columnStart + testing::numberedTextLines(1, 60) + pageEnd + jobEnd},
      {"the 61st line opens a second page that the stream end closes", numberedFile(61),
       prologue + columnStart + testing::numberedTextLines(1, 60) + pageEnd + columnStart + testing::numberedTextLines(61, 61) + streamEnd + jobEnd},
      {"a long line goes on in the next slot, prepared", longLine + "\r\n",
       prologue + columnStart + "(\\(x\\)\\\\" + std::string(76, 'y') + ") showline \r(" + std::string(20, 'y') +
           ") showline \r" + streamEnd + jobEnd},
      {"a long line goes whole, prepared, when asked to run", longLine + "\r\n",
       prologue + columnStart + "(\\(x\\)\\\\" + std::string(96, 'y') + ") showline \r" + streamEnd + jobEnd,
       LongLines::run},
      {"a form feed ends the page after the empty piece before it", "first\r\n\fsecond\r\n",
       prologue + columnStart + "(first) showline \r() showline \r" + pageEnd + columnStart +
           "(second) showline \r" + streamEnd + jobEnd},
      {"an empty line is a slot of its own", "a\r\n\r\nb",
       prologue + columnStart + "(a) showline \r() showline \r(b) showline \r" + streamEnd + jobEnd},
  };
  for (const StreamCase& c : cases) {
    SCOPED_TRACE(c.name);
    PrinterFixture f;
    f.t->settings.longLines = c.longLines;
    const Printed printed = printWithPresetOne(f, c.file);
    EXPECT_EQ(printed.sent, jobStart + c.afterStatusRequest);
    EXPECT_EQ(printed.sent.find('\n'), std::string::npos) << "a line feed went to the printer";
    EXPECT_EQ(f.t->channels.find(1), nullptr);
    EXPECT_EQ(f.t->channels.find(2), nullptr);
    EXPECT_FALSE(f.line.isOpen());
  }
}

// The printer gets the start commands while the user still picks a style,
// and the status request only once the sending screen has stood for its
// pauses (2 s, then 3 s, in timer ticks: 4998 ms); the job ends with
// the look at the printer's answers and another 2 s.
TEST(PrintTextFile, SetUpInItsOrderWithItsPauses) {
  PrinterFixture f;
  f.t.drive.write("job.txt", "only line\r\n");
  f.t.terminal.typeAt(1000, "1\n");
  std::vector<std::string> seen;
  for (long long ms : {500LL, 5900LL}) {
    f.line.at(ms, [&seen](testing::MemoryLine& line) { seen.push_back(line.sent()); });
  }
  printTextFile(*f.t, "JOB.TXT");
  const std::string commands = std::string("\x04\x04\x04") + startCommand + "\r\x04\r";
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], commands);
  EXPECT_EQ(seen[1], commands) << "the status request came before the pauses were over";
  EXPECT_EQ(f.line.sent().substr(0, commands.size() + 1), commands + "\x14");
  // 1000 ms until the answer, then pauses of 36, 55 and 36 ticks of 54.9 ms,
  // and the look after the job until the line has been quiet for 500 ms.
  EXPECT_NEAR(f.t.clock.elapsedMs(), 1000 + 127 * 54.925 + 500, 2);
}

TEST(PrintTextFile, DeclinedConnectionSendsNothingAndClosesTheFile) {
  PrinterFixture f;
  f.line.setModemLines(true, false);  // Data Set Ready never comes
  f.t.drive.write("job.txt", numberedFile(3));
  f.t.terminal.type("n\n");
  printTextFile(*f.t, "JOB.TXT");
  EXPECT_EQ(f.line.sent(), "");
  EXPECT_EQ(f.t->channels.find(1), nullptr);
  EXPECT_EQ(f.t->channels.find(2), nullptr);
  EXPECT_EQ(f.t.terminal.row(2), "Is the printer connected to the computer?");
  EXPECT_EQ(f.t.terminal.text().find("STYLE OF PRINTING"), std::string::npos) << "a style was asked for";
  EXPECT_EQ(f.t.terminal.keysLeft(), 0u);
}

// What stays on the screen after 61 lines: the last lines in the progress
// window, with the page mark between lines 60 and 61, and the printer's
// answer to the status request in the message window. Each line's line end
// scrolls its window, so the bottom row of either window is empty.
TEST(PrintTextFile, TheSendingScreenShowsTheTextAndThePrintersMessages) {
  PrinterFixture f;
  f.line.receiveAt(4000, "%%[ status: idle ]%%\r\n");
  printWithPresetOne(f, numberedFile(61));
  const std::vector<std::string> expected = {
      testing::sendingHeading,
      "",
      "line 56",
      "line 57",
      "line 58",
      "line 59",
      "line 60",
      "",
      "************************showpage***********************",
      "line 61",
      "",
      testing::messagesHeading,
      "", "", "", "", "", "", "", "", "", "",
      "%%[ status: idle ]%%",
      "",
      "",
  };
  EXPECT_EQ(f.t.terminal.rows(), expected) << f.t.terminal.text();
}

// Each slot is echoed as it goes: the two slots of a wrapped line, or the
// one of a line that runs past the edge.
TEST(PrintTextFile, TheEchoShowsTheFirst79BytesOfEachSlotsPreparedPiece) {
  const std::string line = "a\tb(" + std::string(100, 'z');
  const std::string prepared = "a        b\\(" + std::string(100, 'z');
  {
    PrinterFixture f;
    printWithPresetOne(f, line + "\r\n");
    const std::string first = "a        b\\(" + std::string(69, 'z');
    EXPECT_EQ(f.t.terminal.row(9), first.substr(0, 79));
    EXPECT_EQ(f.t.terminal.row(10), std::string(31, 'z'));
    EXPECT_EQ(f.t.terminal.row(11), "");
    EXPECT_NE(f.line.sent().find("(" + first + ") showline \r(" + std::string(31, 'z') + ") showline \r"),
              std::string::npos);
  }
  PrinterFixture f;
  f.t->settings.longLines = LongLines::run;
  printWithPresetOne(f, line + "\r\n");
  EXPECT_EQ(f.t.terminal.row(10), prepared.substr(0, 79));
  EXPECT_EQ(f.t.terminal.row(9), "");
  EXPECT_EQ(f.t.terminal.row(11), "");
  EXPECT_NE(f.line.sent().find("(" + prepared + ") showline \r"), std::string::npos);
}

// With a text encoding set, the printer gets the text in the codes of the
// re-encoded Courier, and the echo shows it in the screen's code page 437.
TEST(PrintTextFile, ADecodedTextGoesInTheFontsCodesAndIsEchoedInTheScreens) {
  PrinterFixture f;
  f.t->settings.textEncoding = TextEncoding::utf8;
  printWithPresetOne(f, "caf\xC3\xA9 \xE2\x82\xAC (\xC2\xA7)\r\n");
  const std::string sent = f.line.sent();
  const std::size_t selected = sent.find("\r/Courier-Latin findfont [ 12 0 0 12 0 0] makefont setfont \r");
  ASSERT_NE(selected, std::string::npos) << sent;
  EXPECT_LT(sent.find("\x14/Courier findfont dup length dict begin\r"), selected) << "the font is defined first";
  EXPECT_NE(sent.find("\r(caf\xE9 \x80 \\(\xA7\\)) showline \r"), std::string::npos) << sent;
  EXPECT_EQ(f.t.terminal.row(10), "caf\x82 E \\(\x15\\)");
}

// Only a file that holds a byte past 127 is decoded; the sending screen
// names the encoding in row 2 when the locale chose it.
TEST(PrintTextFile, TheLocalesEncodingIsNamedWhereItDecodesTheText) {
  const std::string ascii = "plain (ascii)\x01\x7F\tand\f more\r\n";
  const struct {
    const char* what;
    TextEncoding encoding;
    bool fromLocale;
    std::string file;
    bool decoded;
    std::string row2;
  } cases[] = {
      {"utf-8 from the locale", TextEncoding::utf8, true, "caf\xC3\xA9\r\n", true,
       "Text read as utf-8, the character set of the locale"},
      {"latin1 from the locale", TextEncoding::latin1, true, "caf\xE9\r\n", true,
       "Text read as latin1, the character set of the locale"},
      {"utf-8 set", TextEncoding::utf8, false, "caf\xC3\xA9\r\n", true, ""},
      {"plain ASCII in utf-8 from the locale", TextEncoding::utf8, true, ascii, false, ""},
      {"plain ASCII in cp437 set", TextEncoding::cp437, false, ascii, false, ""},
      {"a byte past 127 after the end mark", TextEncoding::utf8, true, ascii + "\x1A\xE9", false, ""},
  };
  PrinterFixture plain;
  printWithPresetOne(plain, ascii);
  const std::string asBytes = plain.line.sent();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PrinterFixture f;
    f.t->settings.textEncoding = c.encoding;
    f.t->settings.textEncodingFromLocale = c.fromLocale;
    printWithPresetOne(f, c.file);
    const std::string sent = f.line.sent();
    EXPECT_EQ(sent.find("/Courier-Latin") != std::string::npos, c.decoded) << sent;
    EXPECT_EQ(f.t.terminal.row(2), c.row2);
    if (!c.decoded) {
      EXPECT_EQ(sent, asBytes);
    }
  }
}

TEST(PrintTextFile, AnEmptyInputLeavesTheProgressWindowEmpty) {
  PrinterFixture f;
  f.line.receiveAt(0, "%%[ status: idle ]%%\r\n");
  printWithPresetOne(f, "\x1A" "never read\r\n");
  for (int row = 2; row <= 11; ++row) EXPECT_EQ(f.t.terminal.row(row), "") << "row " << row;
  // No text line, so no look at the printer's messages.
  for (int row = 13; row <= 24; ++row) EXPECT_EQ(f.t.terminal.row(row), "") << "row " << row;
  EXPECT_EQ(f.line.sent(), jobStart + prologue + jobEnd);
}

}  // namespace
}  // namespace pagewerk
