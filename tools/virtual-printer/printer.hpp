#pragma once
// What a serial PostScript printer does that Ghostscript alone does not: the
// stream is split into jobs at byte 4 and each end of job is answered with a
// byte 4; byte 20 is answered at once with the status; byte 3 abandons the
// job; after an error the rest of the job is flushed; every message ends
// with carriage return and line feed. Ghostscript interprets each job.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ghostscript_job.hpp"
#include "options.hpp"

namespace virtual_printer {

inline constexpr char endOfJob = 4;
inline constexpr char statusRequest = 20;
inline constexpr char interrupt = 3;

inline constexpr std::string_view idleStatus = "%%[ status: idle ]%%";
inline constexpr std::string_view busyStatus = "%%[ status: busy; source: serial 25 ]%%";
inline constexpr std::string_view flushingMessage = "%%[ Flushing: rest of job (to end-of-file) will be ignored ]%%";

// What the job's Ghostscript says on its output for every page it prints;
// it is counted, not relayed.
inline constexpr std::string_view pagePrintedMark = "%%[ virtual-printer: page printed ]%%";

// The PostScript run before every job: exitserver checks the password
// (Ghostscript would take any) and says so the way printers do; every page
// printed is announced with pagePrintedMark. Below level 3 (Ghostscript's
// own) `languagelevel` gives the level, and the filters that level lacks
// fail as on such a printer: at level 1 `filter` itself is undefined, at
// level 2 the Flate filter.
std::string jobPrologue(std::string_view password, int level = 3);

class Printer {
 public:
  Printer(const Options& options, std::string prologuePath)
      : options_(options), prologuePath_(std::move(prologuePath)) {}
  // Stopped in the middle of a job: its interpreter is killed and its
  // half-written PDF, which no reader could open, removed.
  ~Printer();
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;

  // Bytes that arrived on the line.
  void received(std::string_view bytes);
  // The running job's Ghostscript, to watch; null when none runs.
  GhostscriptJob* job() { return job_.get(); }
  void jobOutputReady();
  void jobInputReady();

  // The line went away (a TCP caller hung up): what was still to be said to
  // it is gone, the printer's state and job numbering stay.
  void lineDropped() {
    replies_.clear();
    burst_.clear();
  }

  // With --late-end: an ended job's answer that is due now goes out, and the
  // jobs that came after it go on; and the milliseconds until the next one
  // is due (-1: none waits).
  void answerDueEnds();
  int msUntilDueEnd() const;

  // Replies waiting to go out at the line speed, and a flood that goes at once.
  std::string& replies() { return replies_; }
  std::string& burst() { return burst_; }

 private:
  void handle(char byte);
  void answerStatus();
  void startJob();
  void endJob();
  void finishJob();
  void answerEnd();
  void abandonJob();
  void relay(std::string_view line);
  void keepOrDropPdf(bool complete);
  void reply(std::string_view message);

  const Options& options_;
  std::string prologuePath_;
  std::unique_ptr<GhostscriptJob> job_;
  std::string jobOutput_;   // Ghostscript's output not yet a whole line
  std::string leadingBlanks_;  // blanks before a job's first byte
  bool flushing_ = false;      // the rest of this job is ignored
  bool ending_ = false;        // byte 4 came; the job is finishing
  std::string backlog_;        // the next jobs' bytes while one finishes
  int jobCount_ = 0;
  int pagesInJob_ = 0;
  std::string pdfInProgress_;  // where the running job's Ghostscript writes
  std::string replies_;
  std::string burst_;
  // With --late-end: when the ended job's answer is due; till then the
  // printer takes no new job, as one still busy with the last.
  std::optional<std::chrono::steady_clock::time_point> endDue_;
};

}  // namespace virtual_printer
