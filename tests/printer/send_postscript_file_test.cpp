#include "printer/send_postscript_file.hpp"

#include <gtest/gtest.h>

#include <string>

#include "console/session.hpp"
#include "support/printer_job_bytes.hpp"
#include "printer_fixture.hpp"

namespace pagewerk {
namespace {

using testing::endCommand;
using testing::PrinterFixture;
using testing::startCommand;

const std::string& jobStart = testing::postScriptJobStart;

std::string sendFile(PrinterFixture& f, std::string_view file) {
  f.t.drive.write("job.ps", file);
  sendPostScriptFile(*f.t, "JOB.PS");
  return f.line.sent();
}

struct FileCase {
  const char* name;
  std::string file;
};

TEST(SendPostScriptFile, TheFileGoesUnchangedBetweenTheCommands) {
  const FileCase cases[] = {
      {"empty", ""},
      {"control bytes and no final line end", std::string("%!PS\r\n(a) show\x04\x14\x1A after\x00 26\n", 29)},
      {"two whole chunks", std::string(120, 'a')},
      {"a chunk and one byte", std::string(60, 'b') + "c"},
      {"ends with the end-of-job byte", "showpage\r\n\x04"},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.name);
    PrinterFixture f;
    // The command that ends the job follows the file's last byte directly.
    EXPECT_EQ(sendFile(f, c.file), jobStart + c.file + endCommand + "\r\x04\r");
    EXPECT_EQ(f.t->channels.find(1), nullptr);
    EXPECT_EQ(f.t->channels.find(2), nullptr);
    EXPECT_FALSE(f.line.isOpen());
  }
}

struct EchoCase {
  const char* name;
  std::string file;
  std::vector<std::string> progressRows;  // rows 3 to 11
};

// Each chunk is echoed whole and followed by a line end of its own, so the
// echo breaks the text every 60 bytes too.
TEST(SendPostScriptFile, EachChunkIsEchoedWhole) {
  const std::string a60(60, 'a');
  const EchoCase cases[] = {
      {"empty", "", {"", "", "", "", "", "", "", "", ""}},
      {"120 bytes", a60 + std::string(60, 'b'), {"", "", "", "", "", "", a60, std::string(60, 'b'), ""}},
      {"61 bytes", a60 + "z", {"", "", "", "", "", "", a60, "z", ""}},
      // Both bytes of 13 10 end a row on the screen, and the chunk's own
      // line end follows.
      {"line ends inside a chunk", "one\r\ntwo\r\n", {"", "", "", "one", "", "two", "", "", ""}},
  };
  for (const EchoCase& c : cases) {
    SCOPED_TRACE(c.name);
    PrinterFixture f;
    sendFile(f, c.file);
    EXPECT_EQ(f.t.terminal.row(1), testing::sendingHeading);
    EXPECT_EQ(f.t.terminal.row(12), testing::messagesHeading);
    for (int row = 3; row <= 11; ++row) EXPECT_EQ(f.t.terminal.row(row), c.progressRows[row - 3]) << "row " << row;
  }
}

// The status request goes 2 s + 3 s (in timer ticks) after the commands;
// there is no pause after the job.
TEST(SendPostScriptFile, PausesBeforeTheStatusRequestAndNoneAfterTheJob) {
  PrinterFixture f;
  std::string atStatusTime;
  f.line.at(4900, [&atStatusTime](testing::MemoryLine& line) { atStatusTime = line.sent(); });
  f.line.receiveAt(4000, "%%[ status: idle ]%%\r\n");
  sendFile(f, "%!PS\n");
  EXPECT_EQ(atStatusTime, std::string("\x04\x04") + startCommand + "\x04");
  // The pauses, then only the look after the job (a quiet line: 500 ms).
  EXPECT_NEAR(f.t.clock.elapsedMs(), 91 * 54.925 + 500, 2);
  // The chunk's look at the printer found the answer.
  EXPECT_EQ(f.t.terminal.row(23), "%%[ status: idle ]%%");
}

TEST(SendPostScriptFile, DeclinedConnectionSendsNothingAndClosesTheFile) {
  PrinterFixture f;
  f.line.setModemLines(true, false);
  f.t.terminal.type("N\n");
  EXPECT_EQ(sendFile(f, "%!PS\n"), "");
  EXPECT_EQ(f.t->channels.find(1), nullptr);
  EXPECT_EQ(f.t->channels.find(2), nullptr);
  EXPECT_EQ(f.t.terminal.row(1), "Device Timeout");
}

}  // namespace
}  // namespace pagewerk
