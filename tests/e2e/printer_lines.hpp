#pragma once
// The kinds of printer line an end-to-end test runs a job on, each as
// PAGEWERK_COM1 names it: the virtual printer's pseudo-terminal, ser2net in
// front of that pseudo-terminal with its RFC 2217 accepter or its raw one,
// and the virtual printer's own TCP port.

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "e2e/printing_e2e.hpp"
#include "support/ser2net_process.hpp"

namespace pagewerk::testing {

enum class PrinterLine { pseudoTerminal, rfc2217ViaSer2net, rawViaSer2net, rawStraight };

inline const char* printerLineName(PrinterLine line) {
  switch (line) {
    case PrinterLine::pseudoTerminal: return "the serial line (pseudo-terminal)";
    case PrinterLine::rfc2217ViaSer2net: return "rfc2217:// through ser2net";
    case PrinterLine::rawViaSer2net: return "socket:// through ser2net";
    case PrinterLine::rawStraight: return "socket:// straight to the printer's port";
  }
  return "";
}

inline constexpr PrinterLine everyPrinterLine[] = {PrinterLine::pseudoTerminal, PrinterLine::rfc2217ViaSer2net,
                                                   PrinterLine::rawViaSer2net, PrinterLine::rawStraight};

// The virtual printer in dir on the given kind of line, with ser2net in
// front of it when the line has it.
class PrinterOnLine {
 public:
  PrinterOnLine(const std::filesystem::path& dir, PrinterLine line, int speed = testLineSpeed,
                std::vector<std::string> extra = {})
      : printer_(dir, std::move(extra), speed,
                 line == PrinterLine::rawStraight ? VirtualPrinter::Line::tcp : VirtualPrinter::Line::pseudoTerminal) {
    if (line == PrinterLine::rfc2217ViaSer2net || line == PrinterLine::rawViaSer2net) {
      server_ = std::make_unique<Ser2netProcess>(dir, std::filesystem::read_symlink(printer_.link()).string());
    }
    switch (line) {
      case PrinterLine::pseudoTerminal: com1_ = printer_.link().string(); break;
      case PrinterLine::rfc2217ViaSer2net: com1_ = server_->rfc2217Url(); break;
      case PrinterLine::rawViaSer2net: com1_ = server_->rawUrl(); break;
      case PrinterLine::rawStraight: com1_ = "socket://" + printer_.address(); break;
    }
  }

  VirtualPrinter& printer() { return printer_; }
  // What PAGEWERK_COM1 is set to.
  const std::string& com1() const { return com1_; }

  struct Job {
    ScriptedRun run;
    std::string received;  // what the printer received during this run
  };
  // One scripted run of the program in dir on this line.
  Job run(const std::filesystem::path& dir, const std::string& keys) {
    const std::size_t before = printer_.settledCapture().size();
    Job job;
    job.run = runScripted(dir, keys, com1_);
    job.received = printer_.settledCapture().substr(before);
    return job;
  }

 private:
  VirtualPrinter printer_;
  std::unique_ptr<Ser2netProcess> server_;
  std::string com1_;
};

}  // namespace pagewerk::testing
