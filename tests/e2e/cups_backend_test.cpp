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

// A PDF of a few hundred bytes, shorter than the head read to tell a PDF
// (its header may come after up to 1024 bytes of other data): whole at once.
std::string tinyPdf() {
  const std::string content = "BT /F1 24 Tf 20 100 Td (tiny) Tj ET";
  const std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>",
  };
  std::string pdf = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t table = pdf.size();
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (const std::size_t offset : offsets) {
    const std::string number = std::to_string(offset);
    pdf += std::string(10 - number.size(), '0') + number + " 00000 n \n";
  }
  return pdf + "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(table) + "\n%%EOF\n";
}

// Such a PDF on a pipe, whole or in two pieces a moment apart, to the
// backend's standard input and to `pagewerk send -`: the head, the copy for
// the converter and the rest read the pipe past its end and print it.
TEST(CupsBackend, APdfShorterThanTheHeadOnAPipePrints) {
  const TempDir dir;
  const std::string pdf = tinyPdf();
  ASSERT_LT(pdf.size(), 1024u);
  const fs::path file = dir.write("tiny.pdf", pdf);
  const std::string quoted = shellQuoted(file.string());
  const std::string inPieces = "(head -c 300 " + quoted + "; sleep 0.3; tail -c +301 " + quoted + ") | ";
  const VirtualPrinter printer(dir.path(), {}, testLineSpeed, VirtualPrinter::Line::tcp);
  const std::string backend = "11 user title 1 ''";
  const std::string send = "env PAGEWERK_COM1=socket://" + printer.address() + " " + shellQuoted(PAGEWERK_BINARY) +
                           " send - 2>&1";
  EXPECT_EQ(runBackend("pagewerk:socket://" + printer.address(), backend, "", {}, "< " + quoted).status, 0);
  const CommandResult piecesToBackend =
      runCommand(inPieces + "env -i PATH=/usr/bin:/bin DEVICE_URI=pagewerk:socket://" + printer.address() + " " +
                 shellQuoted(PAGEWERK_CUPS_BACKEND_BINARY) + " " + backend + " 2>&1");
  EXPECT_EQ(piecesToBackend.status, 0) << piecesToBackend.output;
  const CommandResult whole = runCommand("cat " + quoted + " | " + send);
  EXPECT_EQ(whole.status, 0) << whole.output;
  const CommandResult pieces = runCommand(inPieces + send);
  EXPECT_EQ(pieces.status, 0) << pieces.output;
  printer.settledCapture();
  const auto printed = printedPdfs(printer.jobsDir());
  ASSERT_EQ(printed.size(), 4u);
  for (const fs::path& job : printed) EXPECT_NE(pdfToText(job).find("tiny"), std::string::npos) << job;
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
