#pragma once
// What the printing end-to-end tests share: a virtual printer on a
// pseudo-terminal in a directory of the test's own, capturing every byte it
// receives and printing its jobs as PDF files; the real binary run against
// it with scripted keys; and Ghostscript counting the printed pages.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "e2e/scripted_run.hpp"
#include "support/file_text.hpp"
#include "support/pdf_reading.hpp"
#include "support/test_session.hpp"
#include "support/tmux_screen.hpp"
#include "support/virtual_printer_process.hpp"

namespace pagewerk::testing {

// Fast enough that a job of a few kilobytes takes no time on the line.
inline constexpr int testLineSpeed = 1000000;

class VirtualPrinter {
 public:
  // Its line: a pseudo-terminal, or a raw TCP port on 127.0.0.1.
  enum class Line { pseudoTerminal, tcp };

  // Starts it in dir: the line at dir/com1, the capture in dir/capture, the
  // jobs in dir/printed, its complaints in dir/virtual-printer.log.
  explicit VirtualPrinter(const std::filesystem::path& dir, std::vector<std::string> extra = {},
                          int speed = testLineSpeed, Line line = Line::pseudoTerminal)
      : link_(dir / "com1"),
        capture_(dir / "capture"),
        jobs_(dir / "printed"),
        process_(VIRTUAL_PRINTER_BINARY, options(std::move(extra), speed, line), {}, dir / "virtual-printer.log") {}

  const std::filesystem::path& link() const { return link_; }
  // Line::tcp: the address it listens on ("127.0.0.1:PORT").
  const std::string& address() const { return process_.path(); }
  const std::filesystem::path& jobsDir() const { return jobs_; }
  // For fault runs: the printer killed or stopped in the middle of a job.
  void signal(int number) const { process_.signal(number); }

  // The bytes received so far, once nothing has come for `quiet` (bounded).
  std::string settledCapture(std::chrono::milliseconds quiet = std::chrono::milliseconds(300)) const {
    std::string seen = fileText(capture_);
    auto unchangedSince = std::chrono::steady_clock::now();
    const auto giveUp = unchangedSince + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < giveUp) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      std::string now = fileText(capture_);
      if (now != seen) {
        seen = std::move(now);
        unchangedSince = std::chrono::steady_clock::now();
      } else if (std::chrono::steady_clock::now() - unchangedSince >= quiet) {
        break;
      }
    }
    return seen;
  }

 private:
  std::filesystem::path link_;
  std::filesystem::path capture_;
  std::filesystem::path jobs_;
  VirtualPrinterProcess process_;

  std::vector<std::string> options(std::vector<std::string> extra, int speed, Line line) const {
    std::filesystem::create_directories(jobs_);
    std::vector<std::string> args = {"--capture", capture_.string(), "--jobs", jobs_.string(),
                                     "--speed",   std::to_string(speed)};
    if (line == Line::tcp) {
      args.insert(args.end(), {"--listen", "127.0.0.1:0"});
    } else {
      args.insert(args.end(), {"--link", link_.string()});
    }
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  }
};

// The printed pages of every job that printed text, in job order, each as
// its text. Jobs that printed only empty pages are left out.
inline std::vector<std::string> printedPageTexts(const std::filesystem::path& dir) {
  std::vector<std::string> pages;
  for (int job = 1; std::filesystem::exists(dir / ("job-" + std::to_string(job) + ".pdf")); ++job) {
    const auto pdf = dir / ("job-" + std::to_string(job) + ".pdf");
    std::vector<std::string> texts;
    bool anyText = false;
    for (int page = 1, count = pdfPageCount(pdf); page <= count; ++page) {
      texts.push_back(pdfPageText(pdf, page));
      anyText = anyText || !texts.back().empty();
    }
    if (anyText) pages.insert(pages.end(), texts.begin(), texts.end());
  }
  return pages;
}

// The printed pages once they have held for a while (the printer's
// Ghostscript finishes its PDF after the job has arrived); bounded.
inline std::vector<std::string> settledPrintedPages(const std::filesystem::path& dir) {
  std::vector<std::string> last = printedPageTexts(dir);
  auto heldSince = std::chrono::steady_clock::now();
  const auto giveUp = heldSince + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::vector<std::string> now = printedPageTexts(dir);
    if (now != last) {
      last = std::move(now);
      heldSince = std::chrono::steady_clock::now();
    } else if (!last.empty() && std::chrono::steady_clock::now() - heldSince >= std::chrono::milliseconds(700)) {
      break;
    }
  }
  return last;
}

// "line from" ... "line to" as Ghostscript reads them off a page.
inline std::string numberedPageText(int from, int to) {
  std::string text;
  for (int i = from; i <= to; ++i) text += "  line " + std::to_string(i) + "\n";
  return text;
}

// From the main menu to an operation that asks for a file (2 or 3) with the
// file of that name, in the program running in tmux.
inline void chooseWithFile(TmuxScreen& tmux, const std::string& choice, const std::string& name) {
  ASSERT_TRUE(tmux.waitFor("Choice?")) << tmux.text();
  tmux.type(choice);
  tmux.press("Enter");
  ASSERT_TRUE(tmux.waitFor("filename:")) << tmux.text();
  tmux.type(name);
  tmux.press("Enter");
}

// A text job with printing option 1.
inline void startTextJob(TmuxScreen& tmux, const std::string& name) {
  chooseWithFile(tmux, "2", name);
  if (::testing::Test::HasFatalFailure()) return;
  ASSERT_TRUE(tmux.waitFor("Select printing option")) << tmux.text();
  tmux.type("1");
  tmux.press("Enter");
}

// Choice 3: the file sent (a PDF converted first).
inline void startSendingFile(TmuxScreen& tmux, const std::string& name) { chooseWithFile(tmux, "3", name); }

}  // namespace pagewerk::testing
