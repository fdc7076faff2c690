// The backend as CUPS runs it, without a cupsd: its arguments and device
// URI, its exit statuses, its lines on standard error and the back channel
// on descriptor 3, the bytes it puts on the line, and the devices it offers.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "e2e/cups_e2e.hpp"
#include "e2e/printing_e2e.hpp"
#include "support/pdf_making.hpp"
#include "support/printer_job_bytes.hpp"
#include "support/test_pty.hpp"

namespace pagewerk::testing {
namespace {

// The backend run with CUPS's clean environment: DEVICE_URI and the given
// settings only. Standard error and output are gathered; descriptor 3 is a
// pipe whose bytes land in backChannel when it is given.
CommandResult runBackend(const std::string& uri, const std::string& arguments, const std::string& settings = "",
                         const fs::path& backChannel = {}, const std::string& input = "< /dev/null") {
  std::string command = "env -i PATH=/usr/bin:/bin DEVICE_URI=" + shellQuoted(uri) + " " + settings + " " +
                        shellQuoted(PAGEWERK_CUPS_BACKEND_BINARY) + " " + arguments + " " + input;
  if (!backChannel.empty()) {
    const std::string fifo = shellQuoted(backChannel.string() + ".fifo");
    command = "mkfifo " + fifo + " && { cat " + fifo + " > " + shellQuoted(backChannel.string()) + " & " + command +
              " 3> " + fifo + "; status=$?; wait; exit $status; }";
  }
  return runCommand(command);
}

TEST(CupsBackend, ConfigurationsItCannotUseStopTheQueueAndShowNoPassword) {
  const TempDir dir;
  const fs::path job = dir.write("job.ps", "%!PS\nshowpage\n");
  const fs::path notADevice = dir.write("plain-file", "x");
  const std::string file = shellQuoted(job.string());
  const struct {
    std::string uri;
    std::string arguments;
    int status;
    std::string said;  // a piece of what it says on standard error
  } cases[] = {
      {"pagewerk:socket://127.0.0.1", "1 user title 1 ''" + file, 4, "the port is missing"},
      {"pagewerk:rfc2217://127.0.0.1:2217?password=12x4", "1 user title 1 '' " + file, 4, "decimal digits"},
      {"pagewerk:ttyUSB0", "1 user title 1 '' " + file, 4, "absolute device path"},
      {"pagewerk:/dev/console?password=4711", "1 user title 1 '' " + file, 4, "it is the system console"},
      {"pagewerk:/dev/tty", "1 user title 1 '' " + file, 4, "it is the system console"},
      {"pagewerk:" + notADevice.string(), "1 user title 1 '' " + file, 4, "it is not a serial device"},
      {"socket://127.0.0.1:9100", "1 user title 1 '' " + file, 4, "begins with \"pagewerk:\""},
      {"pagewerk:socket://127.0.0.1:9100?password=4711", "1 user title", 1, "Usage: pagewerk job-id user title copies options [file]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uri + " " + c.arguments);
    const CommandResult run = runBackend(c.uri, c.arguments);
    EXPECT_EQ(run.status, c.status) << run.output;
    EXPECT_NE(run.output.find(c.said), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("4711"), std::string::npos) << run.output;
    EXPECT_TRUE(run.output.rfind("ERROR: ", 0) == 0 || c.status == 1) << run.output;
  }
}

TEST(CupsBackend, AFileGoesCopiesTimesFramedAsChoiceThreeSendsIt) {
  const TempDir dir;
  const VirtualPrinter printer(dir.path(), {"--password", "123"}, testLineSpeed, VirtualPrinter::Line::tcp);
  const std::string file = "%!PS-Adobe-3.0\n/Courier findfont 20 scalefont setfont 72 600 moveto (copy) show showpage\n";
  const fs::path job = dir.write("job.ps", file);
  const CommandResult run = runBackend("pagewerk:socket://" + printer.address() + "?password=123",
                                       "7 user title 2 'media=A4' " + shellQuoted(job.string()), "", dir.path() / "back");
  EXPECT_EQ(run.status, 0) << run.output;
  const auto framed = [](const std::string& password, const std::string& body) {
    const std::string start = "serverdict begin " + password + " exitserver statusdict begin 25 9600 7 setsccbatch end";
    const std::string end = "serverdict begin " + password + " exitserver statusdict begin 25 9600 3 setsccbatch end";
    return "\x04\x04" + start + "\x04\x14" + body + end + "\r\x04\r";
  };
  EXPECT_EQ(printer.settledCapture(), framed("123", file) + framed("123", file));
  EXPECT_EQ(printedPdfs(printer.jobsDir()).size(), 2u);
  // Each printer message as it completed, and its bytes on the back channel.
  EXPECT_NE(run.output.find("\nINFO: exitserver: permanent state may be changed\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("INFO: Copy 2 of 2\n"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("123 "), std::string::npos) << run.output;
  const std::string back = fileText(dir.path() / "back");
  EXPECT_NE(back.find("%%[ exitserver: permanent state may be changed ]%%\r\n"), std::string::npos) << back;
  EXPECT_EQ(std::count(back.begin(), back.end(), '\x04'), 8) << "the printer's end-of-job answers";
}

TEST(CupsBackend, StandardInputGoesOnceAndAPdfThereGoesThePdfWay) {
  const TempDir dir;
  const VirtualPrinter printer(dir.path(), {}, testLineSpeed, VirtualPrinter::Line::tcp);
  const fs::path pdf = dir.path() / "in.pdf";
  writePdf(pdf, textPagesProgram(2, 2, 14));
  // The copies are the filters' business when the data comes on standard input.
  // Uncompressed, so that the PostScript can be read in the capture.
  const CommandResult run = runBackend("pagewerk:socket://" + printer.address(), "8 user title 3 ''",
                                       "PAGEWERK_PDF=level1 PAGEWERK_LINE_COMPRESSION=off", {},
                                       "< " + shellQuoted(pdf.string()));
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("to PostScript level 1"), std::string::npos) << run.output;
  const auto printed = printedPdfs(printer.jobsDir());
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(pdfPageCount(printed[0]), 2);
  const std::string text = pdfToText(printed[0]);
  EXPECT_NE(text.find("page 2 line 2"), std::string::npos) << text;
  const std::string capture = printer.settledCapture();
  EXPECT_TRUE(capture.starts_with(postScriptJobStart + "%!PS-Adobe-")) << capture.substr(0, 120);
  EXPECT_TRUE(capture.ends_with(jobEnd));
}

TEST(CupsBackend, APostScriptErrorFailsTheJob) {
  const TempDir dir;
  const VirtualPrinter printer(dir.path(), {}, testLineSpeed, VirtualPrinter::Line::tcp);
  const fs::path job = dir.write("bad.ps", "%!PS\n1 0 div\n");
  const CommandResult run =
      runBackend("pagewerk:socket://" + printer.address(), "9 user title 1 '' " + shellQuoted(job.string()));
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("\nERROR: The printer reported a PostScript error in the job: Error: undefinedresult;"),
            std::string::npos)
      << run.output;
}

// A PDF goes with `auto`: the level query is a job of its own, and the
// printer's answer to its end of job is one more to wait for. On a printer
// that answers each end of job a second after the job (one busy with the
// last pages), the backend ends when the printer has answered the PDF's
// job too, not one answer early, when the last byte has left.
TEST(CupsBackend, APdfJobWithTheLevelQueryEndsWhenThePrinterHasEndedIt) {
  const TempDir dir;
  const VirtualPrinter printer(dir.path(), {"--late-end", "1000"}, testLineSpeed, VirtualPrinter::Line::tcp);
  const fs::path pdf = dir.path() / "in.pdf";
  writePdf(pdf, textPagesProgram(2, 20, 12));
  const CommandResult run = runBackend("pagewerk:socket://" + printer.address(),
                                       "10 user title 1 '' " + shellQuoted(pdf.string()), "", dir.path() / "back");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("\nDEBUG: The printer has ended the job\n"), std::string::npos) << run.output;
  EXPECT_EQ(printedPdfs(printer.jobsDir()).size(), 1u);
  const std::string back = fileText(dir.path() / "back");
  EXPECT_NE(back.find("%%[ languagelevel: 3 ]%%"), std::string::npos) << back;
  EXPECT_EQ(std::count(back.begin(), back.end(), '\x04'), 5) << "three before the file, the query's, the job's";
}

// Opens of the files below a folder, as inotify sees them; a look with stat
// is none.
class OpenWatch {
 public:
  OpenWatch() : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}
  ~OpenWatch() { ::close(fd_); }
  void watch(const std::string& path) { ASSERT_GE(inotify_add_watch(fd_, path.c_str(), IN_OPEN), 0) << path; }
  int opens() const {
    alignas(inotify_event) char buffer[4096];
    int count = 0;
    for (ssize_t got; (got = ::read(fd_, buffer, sizeof buffer)) > 0;) {
      for (char* at = buffer; at < buffer + got;) {
        const auto* event = reinterpret_cast<inotify_event*>(at);
        count += (event->mask & IN_OPEN) != 0;
        at += sizeof(inotify_event) + event->len;
      }
    }
    return count;
  }

 private:
  int fd_;
};

TEST(CupsBackend, DiscoveryListsThePreparedDevicesWithoutOpeningThemAndNeverTheConsole) {
  const TempDir dir;
  const fs::path devices = dir.path() / "dev";
  fs::create_directories(devices / "serial" / "by-id");
  TestPty adapter(TestPty::Slave::openedByName);
  TestPty board(TestPty::Slave::openedByName);
  ASSERT_TRUE(adapter.ok() && board.ok());
  fs::create_symlink(adapter.slavePath(), devices / "serial/by-id/usb-Acme_Laser_A1-if00-port0");
  fs::create_symlink(adapter.slavePath(), devices / "ttyUSB0");
  fs::create_symlink(board.slavePath(), devices / "ttyAMA1");
  fs::create_symlink("/dev/console", devices / "ttyS0");
  OpenWatch opens;
  opens.watch(adapter.slavePath());
  opens.watch(board.slavePath());

  const CommandResult run = runCommand("env -i " + std::string("PAGEWERK_CUPS_DEVICE_FOLDER=") +
                                       shellQuoted(devices.string()) + " " + shellQuoted(PAGEWERK_CUPS_BACKEND_BINARY));
  EXPECT_EQ(run.status, 0) << run.output;
  const std::string byId = (devices / "serial/by-id/usb-Acme_Laser_A1-if00-port0").string();
  const std::string board1 = (devices / "ttyAMA1").string();
  EXPECT_EQ(run.output, "serial pagewerk:" + byId + " \"Unknown\" \"PostScript printer on " + byId + " (pagewerk)\"\n" +
                            "serial pagewerk:" + board1 + " \"Unknown\" \"PostScript printer on " + board1 +
                            " (pagewerk)\"\n" +
                            "network pagewerk \"Unknown\" \"PostScript printer on a serial device server or TCP port "
                            "(pagewerk)\"\n");
  EXPECT_EQ(opens.opens(), 0);
}

}  // namespace
}  // namespace pagewerk::testing
