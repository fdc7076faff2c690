#pragma once
// What CUPS hears of the printer's messages: each message as the monitor cut
// it becomes lines of the backend language on standard error. A framed
// message is an "INFO:" line (the queue's state message); a PrinterError is
// also a state reason, "STATE: +reason" while it lasts and "STATE: -reason"
// once the printer reports another state; a PostScript error of the job is an
// "ERROR:" line and fails the job; a page the printer reports is a "PAGE:"
// line; text outside any frame is "DEBUG:". Pure: the lines are returned,
// not written.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pagewerk {

enum class PrinterCondition { mediaEmpty, mediaJam, doorOpen, offline, other };

// CUPS's state reason for the condition: "media-empty-error" and so on.
std::string_view conditionKeyword(PrinterCondition condition);

// The condition a PrinterError's reason ("out of paper", "paper jam",
// "cover open", "off line", ...) names; other-error for any other reason.
PrinterCondition conditionOf(std::string_view reason);

class PrinterStateReport {
 public:
  std::vector<std::string> linesFor(std::string_view message);
  // The job is over: a condition still set says nothing of the next job.
  std::vector<std::string> clearConditions();
  // The printer reported a PostScript error of the job.
  bool jobFailed() const { return jobFailed_; }

 private:
  std::optional<PrinterCondition> held_;
  bool jobFailed_ = false;
};

}  // namespace pagewerk
