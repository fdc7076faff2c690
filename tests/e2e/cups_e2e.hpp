#pragma once
// What the CUPS end-to-end tests share: a cupsd of the test's own running
// the built backend (copied with its installed mode), queues made with
// lpadmin and CUPS's generic PostScript PPD, jobs followed through lpstat,
// and the printed pages compared with CUPS's own layout of the document.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "support/cupsd_process.hpp"
#include "support/file_text.hpp"
#include "support/test_session.hpp"
#include "support/tmux_screen.hpp"

namespace pagewerk::testing {

namespace fs = std::filesystem;

// The backend's pause between attempts while the printer is not there.
inline const std::string testRetrySetting = "PAGEWERK_CUPS_RETRY_SECONDS=2";

// At 9600 bits per second the PostScript CUPS makes of a page of UTF-8
// text (the whole DejaVu Sans Mono font inside, some 85 KB) takes a minute
// and a half; the wait leaves room for a loaded machine.
inline constexpr std::chrono::seconds textJobWait{300};

// The backend's folder and the cupsd that runs it.
struct CupsServer {
  explicit CupsServer(const fs::path& dir, std::vector<std::string> environment = {testRetrySetting})
      : backend(installedBackendCopy(dir, PAGEWERK_CUPS_BACKEND_BINARY)), cupsd(dir, backend, std::move(environment)) {}
  fs::path backend;
  CupsdProcess cupsd;
};

// A queue on the generic PostScript PPD that CUPS ships. Poppler's pdftops
// makes about half the PostScript of Ghostscript's for the same page, which
// on a serial line is half the time; the README says the same.
inline void addQueue(const CupsdProcess& cupsd, const std::string& queue, const std::string& uri) {
  const CommandResult made = cupsd.client("lpadmin -p " + queue + " -E -v " + shellQuoted(uri) +
                                          " -m drv:///sample.drv/generic.ppd -o pdftops-renderer-default=pdftops"
                                          " -o printer-is-shared=true");
  ASSERT_EQ(made.status, 0) << made.output;
}

// The job's id from lp's answer ("request id is q-3 (1 file(s))").
inline std::string jobIdOf(const CommandResult& submitted) {
  std::smatch match;
  static const std::regex answer(R"(request id is (\S+))");
  return std::regex_search(submitted.output, match, answer) ? match[1].str() : std::string();
}

// Waits until the condition holds, looking twice a second; false when the time ran out.
inline bool eventually(const std::function<bool()>& condition, std::chrono::seconds limit) {
  const auto giveUp = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  return true;
}

inline bool jobCompleted(const CupsdProcess& cupsd, const std::string& queue, const std::string& job) {
  const std::string listed = cupsd.client("lpstat -W completed -o " + queue).output;
  return std::regex_search(listed, std::regex("(^|\\n)" + job + "\\s"));
}

// The queue's state message: the line lpstat -l -p shows below the
// printer's own line, where CUPS puts the last INFO or ERROR of a backend.
inline std::string stateMessage(const CupsdProcess& cupsd, const std::string& queue) {
  const std::string listed = cupsd.client("lpstat -l -p " + queue).output;
  const auto firstEnd = listed.find('\n');
  if (firstEnd == std::string::npos) return {};
  const auto secondEnd = listed.find('\n', firstEnd + 1);
  std::string line = listed.substr(firstEnd + 1, secondEnd - firstEnd - 1);
  line.erase(0, line.find_first_not_of(" \t"));
  return line.rfind("Form mounted:", 0) == 0 ? std::string() : line;
}

// The printer's PDFs in the order it printed them.
inline std::vector<fs::path> printedPdfs(const fs::path& jobsDir) {
  std::vector<fs::path> pdfs;
  for (int number = 1; fs::exists(jobsDir / ("job-" + std::to_string(number) + ".pdf")); ++number) {
    pdfs.push_back(jobsDir / ("job-" + std::to_string(number) + ".pdf"));
  }
  return pdfs;
}

// A page drawn by Ghostscript in 50 dpi grey, without smoothing.
inline std::string renderedPage(const fs::path& pdf, const fs::path& image) {
  const CommandResult drawn = runCommand("gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=pgmraw -r50 -dFirstPage=1 -dLastPage=1 "
                                         "-dTextAlphaBits=1 -dGraphicsAlphaBits=1 -sOutputFile=" +
                                         shellQuoted(image.string()) + " " + shellQuoted(pdf.string()));
  return drawn.status == 0 ? fileText(image) : std::string();
}

// How CUPS lays a text file out for the queue: the PDF its texttopdf filter
// makes of it with the queue's PPD, as cupsd runs it for a job.
inline fs::path cupsLayoutOf(const fs::path& dir, const std::string& queue, const fs::path& text) {
  const fs::path ppd = dir / "cups" / "conf" / "ppd" / (queue + ".ppd");
  const fs::path pdf = dir / (text.filename().string() + ".cups.pdf");
  const CommandResult made =
      runCommand("env PPD=" + shellQuoted(ppd.string()) +
                 " CHARSET=utf-8 CONTENT_TYPE=text/plain FINAL_CONTENT_TYPE=application/vnd.cups-postscript"
                 " CUPS_DATADIR=/usr/share/cups /usr/lib/cups/filter/texttopdf 1 user title 1 '' " +
                 shellQuoted(text.string()) + " > " + shellQuoted(pdf.string()) + " 2>/dev/null");
  EXPECT_EQ(made.status, 0) << made.output;
  return pdf;
}

// The share of the pixels in which two renderings differ.
inline double differingShare(const std::string& one, const std::string& other) {
  if (one.empty() || one.size() != other.size()) return 1.0;
  std::size_t differing = 0;
  for (std::size_t i = 0; i < one.size(); ++i) differing += one[i] != other[i];
  return static_cast<double>(differing) / static_cast<double>(one.size());
}

// pdftotext's reading of a printed PDF.
inline std::string pdfToText(const fs::path& pdf) {
  return runCommand("pdftotext -layout " + shellQuoted(pdf.string()) + " - 2>/dev/null").output;
}

}  // namespace pagewerk::testing
