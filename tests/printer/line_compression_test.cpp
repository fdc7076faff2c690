// Compressed jobs on the in-memory line: the language level query and what
// its answer (or silence) chooses, the byte stream around the blocks, the
// blocks read back to the uncompressed job, and the figure on the screen.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "console/failure.hpp"
#include "console/session.hpp"
#include "printer/line/language_level.hpp"
#include "printer/print_text_file.hpp"
#include "printer/printer_fixture.hpp"
#include "printer/reset_printer.hpp"
#include "printer/send_postscript_file.hpp"
#include "support/failure_of.hpp"
#include "support/printer_job_bytes.hpp"
#include "support/reference_decoders.hpp"

namespace pagewerk {
namespace {

using testing::PrinterFixture;

const std::string lzwHeader = "currentfile /ASCII85Decode filter /LZWDecode filter cvx exec\r";
const std::string flateHeader = "currentfile /ASCII85Decode filter /FlateDecode filter cvx exec\r";
const std::string query = languageLevelQuery() + "\x04";

// The job body back from the line: the block after the header decoded,
// anything around it as it is. Nothing when the block does not decode.
std::optional<std::string> readBack(const std::string& sent, const std::string& header) {
  const std::size_t at = sent.find(header);
  if (at == std::string::npos) return sent;
  std::string_view rest;
  const auto text = testing::decodeAscii85(std::string_view(sent).substr(at + header.size()), &rest);
  if (!text || !rest.starts_with("\r")) return std::nullopt;
  const auto data = header == lzwHeader ? testing::decodeLzw(*text) : testing::decodeFlate(*text);
  if (!data) return std::nullopt;
  return sent.substr(0, at) + *data + readBack(std::string(rest.substr(1)), header).value_or("(bad)");
}

std::string postScriptFile() {
  std::string file = "%!PS\r\n/Courier findfont 10 scalefont setfont\r\n";
  for (int i = 0; i < 200; ++i) file += "72 " + std::to_string(700 - 3 * i) + " moveto (row " + std::to_string(i) + ") show\r\n";
  return file + "showpage\r\n";
}

struct AnswerCase {
  const char* name;
  std::optional<std::string> answer;  // what the printer sends back, when
  long long answerAt;                  // ms after the job's start
  const char* header;                  // the block's, or none: uncompressed
};

// `auto`: the query goes right after the job's first commands, as a job of
// its own; its answer, looked for after the pauses, chooses the filter.
TEST(LineCompression, AutoAsksTheLevelAndTheAnswerChoosesTheFilter) {
  const AnswerCase cases[] = {
      {"level 3", "%%[ languagelevel: 3 ]%%\r\n", 300, flateHeader.c_str()},
      {"level 2", "%%[ languagelevel: 2 ]%%\r\n", 300, lzwHeader.c_str()},
      {"level 1", "%%[ languagelevel: 1 ]%%\r\n", 300, nullptr},
      {"no answer", std::nullopt, 0, nullptr},
      {"an answer with other messages before it",
       "%%[ exitserver: permanent state may be changed ]%%\r\n\x04%%[ languagelevel: 2 ]%%\r\n", 100,
       lzwHeader.c_str()},
      // The pauses take 5 s, more than the 2 s the query may wait from its
      // sending: an answer that is there after them counts, a later one not.
      {"an answer during the pauses", "%%[ languagelevel: 3 ]%%\r\n", 4500, flateHeader.c_str()},
      {"an answer after the pauses", "%%[ languagelevel: 3 ]%%\r\n", 6000, nullptr},
  };
  const std::string file = postScriptFile();
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(c.name);
    PrinterFixture f;
    f.t->settings.lineCompression = LineCompression::automatic;
    if (c.answer) f.line.receiveAt(c.answerAt, *c.answer);
    f.t.drive.write("job.ps", file);
    sendPostScriptFile(*f.t, "JOB.PS");
    const std::string sent = f.line.sent();
    const std::string start = std::string("\x04\x04") + testing::startCommand + "\x04" + query + "\x14";
    ASSERT_TRUE(sent.starts_with(start)) << sent.substr(0, 300);
    ASSERT_TRUE(sent.ends_with(testing::jobEnd));
    const std::string body = sent.substr(start.size(), sent.size() - start.size() - testing::jobEnd.size());
    if (!c.header) {
      EXPECT_EQ(body, file);
      continue;
    }
    EXPECT_TRUE(body.starts_with(c.header)) << body.substr(0, 100);
    EXPECT_EQ(readBack(body, c.header), file);
    EXPECT_LT(body.size(), file.size() / 2);
    EXPECT_NE(f.t.terminal.row(1).find("compressed (" + std::string(c.header == lzwHeader ? "LZW" : "Flate") + ") to "),
              std::string::npos)
        << f.t.terminal.row(1);
  }
}

// Text jobs and PostScript files go as they always did unless asked; a PDF
// asks the printer (its conversion is the program's own PostScript).
TEST(LineCompression, UnsetATextJobAndAPostScriptFileSendNoQuery) {
  PrinterFixture f;
  f.t.drive.write("job.ps", "%!PS\r\nshowpage\r\n");
  sendPostScriptFile(*f.t, "JOB.PS");
  EXPECT_EQ(f.line.sent(), testing::postScriptJobStart + "%!PS\r\nshowpage\r\n" + testing::jobEnd);

  PrinterFixture g;
  g.t.drive.write("job.txt", testing::numberedFile(3));
  g.t.terminal.type("1\n");
  printTextFile(*g.t, "JOB.TXT");
  EXPECT_EQ(g.line.sent(), testing::presetOneTextJob(3));
}

// Asked for by name, the filter needs no query; the page stream's byte 4 at
// its end goes as itself after the block, as the job's end.
TEST(LineCompression, ATextJobInEitherFilterReadsBackToTheUncompressedStream) {
  for (const auto& [compression, header] : {std::pair{LineCompression::lzw, lzwHeader},
                                            std::pair{LineCompression::flate, flateHeader}}) {
    SCOPED_TRACE(header);
    PrinterFixture f;
    f.t->settings.lineCompression = compression;
    f.t.drive.write("job.txt", testing::numberedFile(130));
    f.t.terminal.type("1\n");
    printTextFile(*f.t, "JOB.TXT");
    const std::string sent = f.line.sent();
    const std::string uncompressed = testing::presetOneTextJob(130);
    EXPECT_TRUE(sent.starts_with(testing::textJobStart + header)) << sent.substr(0, 200);
    EXPECT_EQ(readBack(sent, header), uncompressed);
    EXPECT_TRUE(sent.ends_with(std::string("~>\r\x04\r") + testing::jobEnd)) << sent.substr(sent.size() - 200);
    EXPECT_LT(sent.size(), uncompressed.size() / 2);
    // The echo shows the text, not the encoded bytes.
    EXPECT_EQ(f.t.terminal.row(10), "line 130");
  }
}

// The answer is kept while the program runs, for the line it came through:
// the next job on it does not ask again, until something may have put
// another printer behind the line (a reset, another PAGEWERK_COM1, a job
// broken off on the way); then the next job asks again.
TEST(LineCompression, TheLevelIsAskedOnceForTheLineUntilSomethingMayHaveChangedThePrinter) {
  PrinterFixture f;
  f.t->settings.lineCompression = LineCompression::automatic;
  f.t.drive.write("job.ps", postScriptFile());
  const auto count = [](const std::string& sent, const std::string& what) {
    std::size_t found = 0;
    for (std::size_t at = sent.find(what); at != std::string::npos; at = sent.find(what, at + 1)) ++found;
    return found;
  };
  // A job; the printer answers when asked (and says it once more if not).
  const auto job = [&] {
    // The whole screen again, as the menu leaves it.
    f.t->screen.setTextWindow(1, 25);
    f.line.receiveAt(f.t.clock.elapsedMs() + 300, "%%[ languagelevel: 3 ]%%\r\n");
    sendPostScriptFile(*f.t, "JOB.PS");
  };
  struct Step {
    const char* name;
    std::function<void()> before;
    std::size_t queries;  // in all the line carried so far
  };
  const Step steps[] = {
      {"the first job", [] {}, 1},
      {"a second job on the same line", [] {}, 1},
      {"a job after a reset",
       [&] {
         f.t.terminal.typeAt(f.t.clock.elapsedMs() + 5000, "\n");  // its prompt's answer
         resetPrinter(*f.t);
       },
       2},
      {"a job on another line", [&] { f.t->settings.com1Device = "socket://127.0.0.1:9"; }, 3},
      {"the job after one broken off by the break key",
       [&] {
         f.t.terminal.typeAt(f.t.clock.elapsedMs() + 1000, "\x03");
         EXPECT_THROW(job(), Failure);
         closeChannel(*f.t, {});  // as the menu's way out does
       },
       4},
      {"and the next one", [] {}, 4},
  };
  std::size_t jobs = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    ASSERT_EQ(testing::failureOf(step.before), 0);
    ASSERT_EQ(testing::failureOf(job), 0);
    ++jobs;
    EXPECT_EQ(count(f.line.sent(), query), step.queries);
    // Every job that ended its way went with Flate, asked or not.
    EXPECT_EQ(count(f.line.sent(), flateHeader), jobs);
  }
}

}  // namespace
}  // namespace pagewerk
