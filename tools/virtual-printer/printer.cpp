#include "printer.hpp"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace virtual_printer {

namespace {
// The highest N of the job-N.pdf files in a directory, 0 when there is none.
int highestJobNumber(const std::string& directory) {
  int highest = 0;
  std::error_code failed;
  for (std::filesystem::directory_iterator entry(directory, failed), end; !failed && entry != end;
       entry.increment(failed)) {
    const std::string name = entry->path().filename().string();
    constexpr std::string_view prefix = "job-", suffix = ".pdf";
    if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix)) continue;
    const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
    highest = std::max(highest, std::stoi(digits));
  }
  return highest;
}

bool isBlank(char byte) {
  return byte == ' ' || byte == '\t' || byte == '\r' || byte == '\n' || byte == '\f' || byte == '\0';
}
}  // namespace

std::string jobPrologue(std::string_view password, int level) {
  std::string text;
  if (level < 3) text += "userdict /languagelevel " + std::to_string(level) + " put\n";
  if (level == 1) text += "userdict /filter { /filter cvx /undefined signalerror } bind put\n";
  if (level == 2) {
    text += "userdict /filter { dup /FlateDecode eq { /filter cvx /undefined signalerror } if //filter } bind put\n";
  }
  text +=
      "<< /EndPage { exch pop 2 ne dup { (";
  text += pagePrintedMark;
  text +=
      ") = flush } if } bind >> setpagedevice\n"
      "serverdict begin\n"
      "/exitserver {\n"
      "  dup ";
  text += password;
  text +=
      " eq {\n"
      "    (%%[ exitserver: permanent state may be changed ]%%) = flush\n"
      "    //exitserver\n"
      "  } {\n"
      "    pop /exitserver cvx /invalidaccess signalerror\n"
      "  } ifelse\n"
      "} bind def\n"
      "end\n";
  return text;
}

Printer::~Printer() {
  // Its interpreter is killed first, so that it writes no more to the PDF.
  job_.reset();
  keepOrDropPdf(false);
}

void Printer::received(std::string_view bytes) {
  for (char byte : bytes) {
    // The status request is answered at once, even in the middle of a job
    // or while a finished one is still printing.
    if (byte == statusRequest) {
      answerStatus();
    } else if (ending_) {
      backlog_ += byte;
    } else {
      handle(byte);
    }
  }
}

void Printer::handle(char byte) {
  if (byte == endOfJob) {
    endJob();
    return;
  }
  if (byte == interrupt) {
    abandonJob();
    return;
  }
  if (flushing_) return;
  if (!job_) {
    // A job starts with its first byte that is not a blank: the line ends
    // and spaces between jobs need no interpreter.
    if (isBlank(byte)) {
      leadingBlanks_ += byte;
      return;
    }
    startJob();
    if (!job_) return;
    job_->feed(leadingBlanks_);
    leadingBlanks_.clear();
  }
  job_->feed(std::string_view(&byte, 1));
}

void Printer::answerStatus() {
  if (options_.silent) return;
  const bool busy = job_ || flushing_ || ending_;
  const std::string_view status = busy ? busyStatus : idleStatus;
  if (options_.strayOpener) {
    replies_ += status.substr(0, status.size() - 3);  // the closer never comes
    return;
  }
  if (options_.flood > 0) {
    const std::string message = std::string(status) + "\r\n";
    while (static_cast<long>(burst_.size()) < options_.flood) burst_ += message;
    burst_.resize(static_cast<std::size_t>(options_.flood));
    return;
  }
  reply(status);
}

void Printer::startJob() {
  ++jobCount_;
  pagesInJob_ = 0;
  // Ghostscript's PDF writer leaves a blank page for a job that printed
  // nothing (the command jobs around a text job); a printer feeds no sheet
  // for those, so the PDF is written aside and kept only when a page came out.
  pdfInProgress_ = options_.jobsDir.empty()
                       ? std::string()
                       : options_.jobsDir + "/.job-in-progress-" + std::to_string(jobCount_) + ".pdf";
  try {
    job_ = std::make_unique<GhostscriptJob>(prologuePath_, pdfInProgress_);
  } catch (const std::exception& problem) {
    reply(std::string("%%[ Error: ioerror; OffendingCommand: ") + problem.what() + " ]%%");
    reply(flushingMessage);
    flushing_ = true;
  }
}

void Printer::endJob() {
  leadingBlanks_.clear();
  if (!job_) {
    finishJob();
    return;
  }
  ending_ = true;
  job_->endInput();
}

// The job is over (its interpreter has ended or none ran): answer the end
// of job and go on with whatever arrived meanwhile.
void Printer::finishJob() {
  job_.reset();
  keepOrDropPdf(true);
  if (options_.lateEndMs > 0) {
    ending_ = true;
    endDue_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(options_.lateEndMs);
    return;
  }
  answerEnd();
}

void Printer::answerDueEnds() {
  if (!endDue_ || std::chrono::steady_clock::now() < *endDue_) return;
  endDue_.reset();
  answerEnd();
}

int Printer::msUntilDueEnd() const {
  if (!endDue_) return -1;
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*endDue_ - std::chrono::steady_clock::now());
  return static_cast<int>(std::max<long long>(0, left.count()));
}

void Printer::answerEnd() {
  ending_ = false;
  flushing_ = false;
  if (!options_.silent) replies_ += endOfJob;
  std::string waiting;
  waiting.swap(backlog_);
  received(waiting);
}

void Printer::abandonJob() {
  const bool busy = job_ || !leadingBlanks_.empty() || flushing_;
  leadingBlanks_.clear();
  job_.reset();
  keepOrDropPdf(false);
  if (busy && !flushing_) reply(flushingMessage);
  if (busy) flushing_ = true;
}

void Printer::jobOutputReady() {
  if (!job_) return;
  const bool more = job_->readOutput(jobOutput_);
  for (std::size_t end; (end = jobOutput_.find('\n')) != std::string::npos;) {
    std::string line = jobOutput_.substr(0, end);
    jobOutput_.erase(0, end + 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    relay(line);
  }
  if (more) return;
  if (!jobOutput_.empty()) relay(jobOutput_);
  jobOutput_.clear();
  job_->reap();
  if (ending_) {
    finishJob();
  } else {
    // It stopped before the end of its job (an error, or quit): the rest of
    // the job up to byte 4 is ignored. The pages it printed before are paper.
    job_.reset();
    keepOrDropPdf(true);
    flushing_ = true;
  }
}

void Printer::jobInputReady() {
  if (job_) job_->writeInput();
}

void Printer::keepOrDropPdf(bool complete) {
  if (pdfInProgress_.empty()) return;
  std::error_code ignored;
  if (complete && pagesInJob_ > 0) {
    // Numbered on from what is already there: the PDFs of an earlier run
    // into the same directory are paper too, and stay.
    const int number = highestJobNumber(options_.jobsDir) + 1;
    std::filesystem::rename(pdfInProgress_, options_.jobsDir + "/job-" + std::to_string(number) + ".pdf", ignored);
  } else {
    std::filesystem::remove(pdfInProgress_, ignored);
  }
  pdfInProgress_.clear();
  pagesInJob_ = 0;
}

void Printer::relay(std::string_view line) {
  if (line == pagePrintedMark) {
    ++pagesInJob_;
    return;
  }
  reply(line);
  if (line.rfind("%%[ Error:", 0) == 0) {
    reply(flushingMessage);
    flushing_ = true;
  }
}

void Printer::reply(std::string_view message) {
  if (options_.silent) return;
  replies_ += message;
  replies_ += "\r\n";
}

}  // namespace virtual_printer
