// The printer's messages as CUPS hears them: each run of messages, as the
// monitor cuts them, with the backend lines it gives.
#include "shell/cups/printer_state_report.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pagewerk {
namespace {

using Lines = std::vector<std::string>;

// One message as handed to the report, with the exact lines expected for it, in order; an empty
// list means the message says nothing.
struct Step {
  std::string message;
  Lines lines;
};

// Within one message the INFO line comes first and the STATE lines follow, with the old condition
// taken back before the new one is set. So "cover open" after "paper jam" gives INFO, then
// "-media-jam-error", then "+door-open-error".
TEST(PrinterStateReport, MessagesBecomeBackendLines) {
  const struct {
    std::string name;
    // Steps build on each other. The first "out of paper" adds "+media-empty-error", the same
    // message again gives just its INFO line, and the next status without a PrinterError takes the
    // condition back with "-media-empty-error". Control bytes never reach a line: the CR and LF
    // inside a status turn into two blanks, so the text after them cannot pass for a STATE line of
    // its own.
    std::vector<Step> steps;
    // Read once after the last step, so a failure has to stick: the Flushing message that follows
    // the PostScript error does not reset it. A PrinterError alone leaves it false.
    bool jobFailed;
  } cases[] = {
      {"a status is the queue's state message",
       {{"%%[ status: idle ]%%", {"INFO: status: idle"}}},
       false},
      {"out of paper while it lasts",
       {{"%%[ PrinterError: out of paper ]%%", {"INFO: PrinterError: out of paper", "STATE: +media-empty-error"}},
        {"%%[ PrinterError: out of paper ]%%", {"INFO: PrinterError: out of paper"}},
        {"%%[ status: busy; source: serial 25 ]%%", {"INFO: status: busy; source: serial 25", "STATE: -media-empty-error"}},
        {"%%[ status: idle ]%%", {"INFO: status: idle"}}},
       false},
      {"one condition follows another",
       {{"%%[ PrinterError: paper jam ]%%", {"INFO: PrinterError: paper jam", "STATE: +media-jam-error"}},
        {"%%[ PrinterError: cover open ]%%",
         {"INFO: PrinterError: cover open", "STATE: -media-jam-error", "STATE: +door-open-error"}}},
       false},
      {"a PrinterError inside a status",
       {{"%%[ status: waiting; source: serial 25; PrinterError: off line ]%%",
         {"INFO: status: waiting; source: serial 25; PrinterError: off line", "STATE: +offline-report"}}},
       false},
      {"any other PrinterError",
       {{"%%[ PrinterError: toner cartridge missing ]%%",
         {"INFO: PrinterError: toner cartridge missing", "STATE: +other-error"}}},
       false},
      {"a PostScript error fails the job",
       {{"%%[ Error: undefined; OffendingCommand: fooo ]%%",
         {"INFO: Error: undefined; OffendingCommand: fooo",
          "ERROR: The printer reported a PostScript error in the job: Error: undefined; OffendingCommand: fooo"}},
        {"%%[ Flushing: rest of job (to end-of-file) will be ignored ]%%",
         {"INFO: Flushing: rest of job (to end-of-file) will be ignored"}}},
       true},
      {"a page the printer counts",
       {{"%%[ Page: 3 ]%%", {"INFO: Page: 3", "PAGE: 3 1"}}, {"%%[ page: many ]%%", {"INFO: page: many"}}},
       false},
      {"text outside a frame, and text before one",
       {{"42\r\n", {"DEBUG: The printer said: 42"}},
        {"\r\n", {}},
        {"abc%%[ status: idle ]%%", {"DEBUG: The printer said: abc", "INFO: status: idle"}}},
       false},
      {"no message can start a second backend line",
       {{"%%[ status: a\r\nSTATE: +x ]%%", {"INFO: status: a  STATE: +x"}},
        {"%%[ \x1b[2J\xe9t\xe9 ]%%", {"INFO: [2J?t?"}}},
       false},
      {"an unfinished message shown as it came",
       {{"%%[ status: bus", {"INFO: status: bus"}}},
       false},
      {"an empty frame says nothing",
       {{"%%[  ]%%", {}}},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new report for each case, since a set condition outlives its message. The paper jam case
    // ends with door-open-error still set, and a shared report would put "STATE: -door-open-error"
    // into the next case.
    PrinterStateReport report;
    for (const Step& step : c.steps) {
      SCOPED_TRACE(step.message);
      // Whole lists are compared, so a missing line, an extra one or a changed order fails.
      EXPECT_EQ(report.linesFor(step.message), step.lines);
    }
    EXPECT_EQ(report.jobFailed(), c.jobFailed);
  }
}

TEST(PrinterStateReport, TheEndOfTheJobClearsWhatIsStillSet) {
  PrinterStateReport report;
  EXPECT_EQ(report.clearConditions(), Lines{});
  // Called for its effect alone: it leaves media-empty-error set for the clearing below.
  report.linesFor("%%[ PrinterError: Paper Out ]%%");
  EXPECT_EQ(report.clearConditions(), Lines{"STATE: -media-empty-error"});
  // The first clearing also forgets the condition, so a second call has nothing to take back.
  EXPECT_EQ(report.clearConditions(), Lines{});
  // Set again after the clearing: a new condition, said again.
  EXPECT_EQ(report.linesFor("%%[ PrinterError: Paper Out ]%%"),
            (Lines{"INFO: PrinterError: Paper Out", "STATE: +media-empty-error"}));
}

// Upper and lower case do not matter, and one word alone does not decide. "Paper Jammed in tray 2"
// names paper and a tray but is a jam, and "door closed badly" names a door but falls to other
// because it is not open.
TEST(PrinterStateReport, ReasonsPrintersGive) {
  const struct {
    std::string reason;
    PrinterCondition condition;
  } cases[] = {
      {"out of paper", PrinterCondition::mediaEmpty},     {"Paper out", PrinterCondition::mediaEmpty},
      {"no paper tray", PrinterCondition::mediaEmpty},    {"paper tray empty", PrinterCondition::mediaEmpty},
      {"load paper", PrinterCondition::mediaEmpty},       {"paper jam", PrinterCondition::mediaJam},
      {"Paper Jammed in tray 2", PrinterCondition::mediaJam}, {"cover open", PrinterCondition::doorOpen},
      {"front door is open", PrinterCondition::doorOpen}, {"off line", PrinterCondition::offline},
      {"printer offline", PrinterCondition::offline},     {"engine warming up", PrinterCondition::other},
      {"door closed badly", PrinterCondition::other},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    EXPECT_EQ(conditionOf(c.reason), c.condition);
  }
}

}  // namespace
}  // namespace pagewerk
