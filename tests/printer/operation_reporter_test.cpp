// The operations told through a reporter of a caller without a screen: the
// same bytes on the line as the menu's, nothing drawn, every message handed
// on, and progress figures that add up to the body that really went.
#include "printer/operation_reporter.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/files/channels.hpp"
#include "console/session.hpp"
#include "printer/print_text_file.hpp"
#include "printer/printer_status.hpp"
#include "printer/reset_printer.hpp"
#include "printer/send_postscript_file.hpp"
#include "printer_fixture.hpp"
#include "support/printer_job_bytes.hpp"

namespace pagewerk {
namespace {

using testing::PrinterFixture;

class RecordingReporter final : public OperationReporter {
 public:
  explicit RecordingReporter(PrinterFixture& f) : f_(f) {}

  bool connect() override {
    ++connects;
    if (!connectable) return false;
    f_.openLine();
    return true;
  }
  PrintStyle chooseStyle() override { return style; }
  void conversionStatus(std::string_view status) override { statuses.emplace_back(status); }
  void notConverted(std::string_view reason) override { refusals.emplace_back(reason); }
  void sendingStarts(std::optional<std::uint64_t>) override { ++starts; }
  void sent(std::string_view shown, const SendProgress& progress) override {
    shownTexts.emplace_back(shown);
    progresses.push_back(progress);
  }
  void pageEnded() override { ++pages; }
  void jobSent(const SendProgress& progress) override { finished.push_back(progress); }
  void messageReceived(std::string_view message) override { messages.emplace_back(message); }
  void resetStarts() override { ++resets; }
  void resetDone() override { ++resetsDone; }

  bool connectable = true;
  PrintStyle style = stylePresets[0];
  int connects = 0, starts = 0, pages = 0, resets = 0, resetsDone = 0;
  std::vector<std::string> statuses, refusals, shownTexts, messages;
  std::vector<SendProgress> progresses, finished;

 private:
  PrinterFixture& f_;
};

void openInput(PrinterFixture& f, const std::string& bytes, ChannelMode mode) {
  f.t.drive.write("job.txt", bytes);
  openChannel(*f.t, "JOB.TXT", 1, defaultRecordLength, mode);
}

// A text job of two pages: the menu's stream, the style from the reporter,
// one report per text line whose figures grow to the body's size, and the
// status answer handed on; the screen is never drawn on.
TEST(OperationReporter, ATextJobReportsEachLineAndEachMessage) {
  PrinterFixture f;
  RecordingReporter reporter(f);
  f.line.receiveAt(4000, "%%[ status: idle ]%%\r\n");
  openInput(f, testing::numberedFile(61), ChannelMode::input);
  printTextJob(*f.t, reporter);

  const std::string expected = testing::presetOneTextJob(61);
  EXPECT_EQ(f.line.sent(), expected);
  EXPECT_EQ(f.t.terminal.text(), "");
  EXPECT_EQ(reporter.messages, std::vector<std::string>{"%%[ status: idle ]%%"});
  ASSERT_EQ(reporter.shownTexts.size(), 61u);
  EXPECT_EQ(reporter.shownTexts.front(), "line 1");
  EXPECT_EQ(reporter.pages, 1);
  // The body runs from the prologue to the stream end, the framing around it left out.
  const std::size_t body = expected.size() - testing::textJobStart.size() - testing::jobEnd.size();
  ASSERT_EQ(reporter.finished.size(), 1u);
  EXPECT_EQ(reporter.finished[0].handedOver, body);
  EXPECT_EQ(reporter.finished[0].taken, body);
  for (std::size_t i = 1; i < reporter.progresses.size(); ++i) {
    EXPECT_GT(reporter.progresses[i].handedOver, reporter.progresses[i - 1].handedOver);
    EXPECT_LE(reporter.progresses[i].taken, reporter.progresses[i].handedOver);
  }
  EXPECT_LT(reporter.progresses.back().handedOver, body) << "the stream end comes after the last text line";
  EXPECT_EQ(f.t->channels.find(1), nullptr);
  EXPECT_EQ(f.t->channels.find(2), nullptr);
}

// A line that takes nothing for a while: what was handed over runs ahead of
// what the line took, by no more than the program may run ahead.
TEST(OperationReporter, TakenFollowsTheLineNotTheProgram) {
  PrinterFixture f;
  RecordingReporter reporter(f);
  openInput(f, std::string(3000, 'x'), ChannelMode::binary);
  f.line.at(4000, [](testing::MemoryLine& line) { line.setTaking(false); });
  f.line.at(6000, [](testing::MemoryLine& line) { line.setTaking(true); });
  ASSERT_TRUE(sendPostScriptJob(*f.t, reporter));
  bool aheadSeen = false;
  for (const SendProgress& p : reporter.progresses) {
    EXPECT_LE(p.taken, p.handedOver);
    EXPECT_LE(p.handedOver - p.taken, 512u + 60u);
    aheadSeen = aheadSeen || p.handedOver - p.taken >= 60u;
  }
  EXPECT_TRUE(aheadSeen) << "taken never lagged behind while the line stood still";
  ASSERT_EQ(reporter.finished.size(), 1u);
  EXPECT_EQ(reporter.finished[0].handedOver, 3000u);
  EXPECT_EQ(f.line.sent(), testing::postScriptJobStart + std::string(3000, 'x') + testing::jobEnd);
}

TEST(OperationReporter, AReporterThatGivesUpConnectingGetsNothingSent) {
  PrinterFixture f;
  RecordingReporter reporter(f);
  reporter.connectable = false;
  openInput(f, "line\r\n", ChannelMode::input);
  printTextJob(*f.t, reporter);
  EXPECT_EQ(reporter.connects, 1);
  EXPECT_EQ(reporter.starts, 0);
  EXPECT_EQ(f.line.sent(), "");
  EXPECT_EQ(f.t->channels.find(1), nullptr);
}

// The reset through a reporter: the same three bytes, both answers handed
// on, the reporter told before it connects and before the line closes.
TEST(OperationReporter, AResetHandsOnBothAnswers) {
  PrinterFixture f;
  RecordingReporter reporter(f);
  f.line.receiveAt(500, "%%[ status: busy ]%%\r\n");
  f.line.receiveAt(2500, "%%[ status: idle ]%%\r\n");
  resetPrinter(*f.t, reporter);
  EXPECT_EQ(f.line.sent(), "\x14\x04\x14");
  EXPECT_EQ(reporter.messages, (std::vector<std::string>{"%%[ status: busy ]%%", "%%[ status: idle ]%%"}));
  EXPECT_EQ(reporter.resets, 1);
  EXPECT_EQ(reporter.resetsDone, 1);
  EXPECT_EQ(f.t.terminal.text(), "");
}

struct StatusCase {
  const char* name;
  long long answerAtMs;  // negative: no answer
  bool answered;
  long long doneBeforeMs;
};

// The status request is the byte 20 alone; the look ends with the first
// answer, or after three seconds without one.
TEST(OperationReporter, AStatusRequestWaitsAtMostThreeSeconds) {
  const StatusCase cases[] = {
      {"an answer at once", 300, true, 400},
      {"an answer just in time", 2900, true, 3000},
      {"an answer too late", 3500, false, 3100},
      {"no answer", -1, false, 3100},
  };
  for (const StatusCase& c : cases) {
    SCOPED_TRACE(c.name);
    PrinterFixture f;
    RecordingReporter reporter(f);
    if (c.answerAtMs >= 0) f.line.receiveAt(c.answerAtMs, "%%[ status: idle ]%%\r\n");
    EXPECT_EQ(askPrinterStatus(*f.t, reporter), c.answered);
    EXPECT_EQ(f.line.sent(), "\x14");
    EXPECT_EQ(reporter.messages.size(), c.answered ? 1u : 0u);
    EXPECT_LT(f.t.clock.elapsedMs(), c.doneBeforeMs);
    EXPECT_GE(f.t.clock.elapsedMs(), c.answered ? c.answerAtMs : 3000);
    EXPECT_FALSE(f.line.isOpen());
  }
}

}  // namespace
}  // namespace pagewerk
