#include "printer/printer_job_abort.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "console/files/channels.hpp"
#include "console/session.hpp"
#include "printer/print_text_file.hpp"
#include "printer/send_postscript_file.hpp"
#include "support/ending_of.hpp"
#include "support/printer_job_bytes.hpp"
#include "printer_fixture.hpp"

namespace pagewerk {
namespace {

using testing::PrinterFixture;

// What ends a broken-off job on the printer.
const std::string jobAbandoned = "\x03\x04";
// What a text job sends before the style is asked.
const std::string textCommands = std::string("\x04\x04\x04") + testing::startCommand + "\r\x04\r";

struct BreakCase {
  const char* name;
  bool postScript;  // choice 3 instead of choice 2
  // Sets the line and the keys up for the moment of the break.
  std::function<void(PrinterFixture&)> arrange;
  Failure::Kind ending;
  // Everything the printer gets, the ending bytes included.
  std::string sent;
  // When the program has given up on the job (fake clock).
  long long endedByMs;
};

void breakAt(PrinterFixture& f, long long ms) { f.t.terminal.typeAt(ms, "\x03"); }

// The job's 2 s and 3 s pauses run from 0 to about 1977 ms and on to about
// 4998 ms; the printer's message window then waits for a message whose
// closer has not come yet, up to 2 s.
TEST(PrinterJobAbort, ABreakAnywhereInTheJobEndsItOnThePrinterAtOnce) {
  const std::string textLineOne = testing::presetOnePrologue + testing::presetOneColumnStart + "(line 1) showline \r";
  const BreakCase cases[] = {
      {"the break key in the pause after the style", false, [](PrinterFixture& f) { breakAt(f, 1000); },
       Failure::Kind::breakKey, textCommands + jobAbandoned, 1000},
      {"the break key in the sending screen's pause", false, [](PrinterFixture& f) { breakAt(f, 3000); },
       Failure::Kind::breakKey, textCommands + jobAbandoned, 3000},
      {"the break key while a message is awaited after the first line", false,
       [](PrinterFixture& f) {
         f.line.receiveAt(4000, "%%[ status: ");
         breakAt(f, 5500);
       },
       Failure::Kind::breakKey, testing::textJobStart + textLineOne + jobAbandoned, 5500},
      {"a terminating signal while the job waits for a line that takes nothing", false,
       [](PrinterFixture& f) {
         f.line.at(4900, [](testing::MemoryLine& line) { line.setTaking(false); });
         f.line.at(6000, [&f](testing::MemoryLine&) { f.t.terminal.requestTermination(); });
         f.line.at(6500, [](testing::MemoryLine& line) { line.setTaking(true); });
       },
       Failure::Kind::signal, textCommands + jobAbandoned, 6500},
      {"the break key while the closing commands drain", false,
       [](PrinterFixture& f) {
         // A short job lies whole in the transmit buffer, so only the close waits.
         f.line.at(4900, [](testing::MemoryLine& line) { line.setTaking(false); });
         breakAt(f, 6000);
         f.line.at(6500, [](testing::MemoryLine& line) { line.setTaking(true); });
       },
       Failure::Kind::breakKey, textCommands + jobAbandoned, 6500},
      {"the break key in a PostScript file's pause", true, [](PrinterFixture& f) { breakAt(f, 1000); },
       Failure::Kind::breakKey, std::string("\x04\x04") + testing::startCommand + "\x04" + jobAbandoned, 1000},
      {"the break key while a PostScript file's message is awaited", true,
       [](PrinterFixture& f) {
         f.line.receiveAt(4000, "%%[ status: ");
         breakAt(f, 5500);
       },
       Failure::Kind::breakKey, testing::postScriptJobStart + "%!PS-Adobe-2.0\n/x 1 def\n" + jobAbandoned, 5500},
  };
  for (const BreakCase& c : cases) {
    SCOPED_TRACE(c.name);
    PrinterFixture f;
    f.t.drive.write("job.txt", testing::numberedFile(3));
    f.t.drive.write("job.ps", "%!PS-Adobe-2.0\n/x 1 def\n");
    if (!c.postScript) f.t.terminal.type("1\n");
    c.arrange(f);
    const Failure::Kind ending = testing::endingOf([&] {
      if (c.postScript) {
        sendPostScriptFile(*f.t, "JOB.PS");
      } else {
        printTextFile(*f.t, "JOB.TXT");
      }
    });
    EXPECT_EQ(ending, c.ending);
    EXPECT_NEAR(static_cast<double>(f.t.clock.elapsedMs()), static_cast<double>(c.endedByMs), 60);
    // The program's way out closes the line: nothing more goes after the job's end.
    dropAllChannels(*f.t);
    EXPECT_EQ(f.line.sent(), c.sent);
    EXPECT_FALSE(f.line.isOpen());
  }
}

TEST(PrinterJobAbort, NothingIsSentForAJobThatSentNothing) {
  PrinterFixture f;
  f.line.setModemLines(true, false);  // Data Set Ready never comes
  f.t.drive.write("job.txt", testing::numberedFile(3));
  f.t.terminal.type("\x03");  // at "Shall we try again?"
  EXPECT_EQ(testing::endingOf([&] { printTextFile(*f.t, "JOB.TXT"); }), Failure::Kind::breakKey);
  dropAllChannels(*f.t);
  EXPECT_EQ(f.line.sent(), "");
}

// A line that never moves again: after the break key the ending bytes are
// given up after breakWait (every wait of the line is that short once the
// break is taken), and the close that follows does not wait out another stop.
TEST(PrinterJobAbort, ALineThatStandsStillHoldsTheWayOutForAbandonWaitOnly) {
  PrinterFixture f;
  f.t.drive.write("job.txt", testing::numberedFile(200));
  f.t.terminal.type("1\n");
  f.line.at(4900, [](testing::MemoryLine& line) { line.setTaking(false); });
  breakAt(f, 6000);
  EXPECT_EQ(testing::endingOf([&] { printTextFile(*f.t, "JOB.TXT"); }), Failure::Kind::breakKey);
  EXPECT_NEAR(static_cast<double>(f.t.clock.elapsedMs()), 6000.0 + breakWait.count(), 60);
  dropAllChannels(*f.t);
  EXPECT_NEAR(static_cast<double>(f.t.clock.elapsedMs()), 6000.0 + breakWait.count(), 60);
  f.line.setTaking(true);
  EXPECT_EQ(f.line.sent(), textCommands);
  EXPECT_EQ(f.line.queued(), 0u);
}

// A job that ends with "Device timeout" (the line took nothing for 60 s)
// is not held another abandonWait on the way out: nothing could leave.
TEST(PrinterJobAbort, ALineThatTimedOutIsNotWaitedForAgain) {
  PrinterFixture f;
  f.t.drive.write("job.txt", testing::numberedFile(200));
  f.t.terminal.type("1\n");
  f.line.modemLinesAt(4900, false, true);  // Clear To Send off for good
  const Failure::Kind ending = testing::endingOf([&] { printTextFile(*f.t, "JOB.TXT"); });
  EXPECT_EQ(ending, Failure::Kind::failure);
  const long long endedAt = f.t.clock.elapsedMs();
  EXPECT_NEAR(static_cast<double>(endedAt), 4998.0 + lineStopWait.count(), 60);
  dropAllChannels(*f.t);
  EXPECT_EQ(f.t.clock.elapsedMs(), endedAt);
  EXPECT_EQ(f.line.sent(), textCommands);
}

// For a caller with a send loop of its own: the line stays open, what was
// queued gives way to the ending bytes, and a second call sends them again
// only because the job's bytes went out before.
TEST(PrinterJobAbort, EndBrokenOffJobOnAnOpenLine) {
  PrinterFixture f;
  endBrokenOffJob(*f.t);  // no line: nothing to do
  f.openLine();
  endBrokenOffJob(*f.t);  // nothing sent yet
  EXPECT_EQ(f.line.sent(), "");
  f.line.setTaking(false);
  putText(*f.t, printerChannel, "%!PS\n(half a string");
  f.line.at(f.t.clock.elapsedMs() + 100, [](testing::MemoryLine& line) { line.setTaking(true); });
  f.t.terminal.requestTermination();
  endBrokenOffJob(*f.t);
  EXPECT_EQ(f.line.sent(), jobAbandoned);
  ASSERT_NE(f.t->channels.find(printerChannel), nullptr);
  closeChannel(*f.t, {printerChannel});
  EXPECT_FALSE(f.line.isOpen());
}

}  // namespace
}  // namespace pagewerk
