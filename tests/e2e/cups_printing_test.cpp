// Printing from applications: a real cupsd of the test's own sends its
// queue's jobs through the pagewerk backend to the virtual printer, on its
// TCP port and through ser2net's RFC 2217 accepter in front of its
// pseudo-terminal; a printer that comes late, a cancel in the middle of a
// job, a PostScript error, and a second machine printing on the shared queue.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "e2e/cups_e2e.hpp"
#include "e2e/printing_e2e.hpp"
#include "support/pdf_making.hpp"
#include "support/printer_job_bytes.hpp"
#include "support/ser2net_process.hpp"

namespace pagewerk::testing {
namespace {

// Latin letters beyond ASCII, which CUPS's text filter sets in an embedded
// font (some 85 KB of PostScript, 90 s on the line; a euro sign would take
// a second font and half as long again).
const std::string utf8Text = "Grüße aus Köln\nZweite Zeile, ça va?\n";

// The printer's own messages, as the virtual printer words them.
bool isPrinterMessage(const std::string& message) {
  return message.rfind("exitserver: permanent state may be changed", 0) == 0 || message.rfind("status: ", 0) == 0;
}

enum class Document { utf8Text, pdf };

// lp a document through the queue: it prints, its job completes, and while
// it prints the queue shows what the printer says.
void printThroughQueue(const TempDir& dir, const CupsdProcess& cupsd, const fs::path& jobsDir, Document document) {
  fs::path file;
  if (document == Document::utf8Text) {
    file = dir.write("greeting.txt", utf8Text);
  } else {
    file = dir.path() / "letter.pdf";
    writePdf(file, textPagesProgram(1, 3, 14));
  }
  const std::string job = jobIdOf(cupsd.client("lp -d q -t document " + shellQuoted(file.string())));
  ASSERT_FALSE(job.empty());
  std::string seenMessage;
  EXPECT_TRUE(eventually(
      [&] {
        const std::string message = stateMessage(cupsd, "q");
        if (isPrinterMessage(message)) seenMessage = message;
        return !seenMessage.empty();
      },
      textJobWait))
      << cupsd.errorLog();
  EXPECT_TRUE(eventually([&] { return jobCompleted(cupsd, "q", job); }, textJobWait)) << cupsd.errorLog();

  const auto printed = printedPdfs(jobsDir);
  ASSERT_EQ(printed.size(), 1u);
  if (document == Document::utf8Text) {
    // The page looks exactly as CUPS laid it out (its font carries no text
    // that a reader could take back).
    EXPECT_LT(differingShare(renderedPage(printed[0], dir.path() / "printed.pgm"),
                             renderedPage(cupsLayoutOf(dir.path(), "q", file), dir.path() / "layout.pgm")),
              0.001);
  } else {
    const std::string letter = pdfToText(printed[0]);
    EXPECT_NE(letter.find("page 1 line 1"), std::string::npos) << letter;
    EXPECT_NE(letter.find("page 1 line 3"), std::string::npos) << letter;
  }
  EXPECT_EQ(cupsd.errorLog().find("PostScript error in the job"), std::string::npos);
}

// A password no port number, process id or time in cupsd's log holds by chance.
const std::string password = "908172635";

// The printer line of each test set-up: the virtual printer's TCP port
// (with the job-server password in the device URI), or ser2net's RFC 2217
// accepter in front of its pseudo-terminal.
enum class Line { tcp, rfc2217 };

void printOn(Line line, Document document) {
  const TempDir dir;
  std::unique_ptr<VirtualPrinter> printer;
  std::unique_ptr<Ser2netProcess> ser2net;
  std::string uri;
  if (line == Line::tcp) {
    printer = std::make_unique<VirtualPrinter>(dir.path(), std::vector<std::string>{"--password", password}, testLineSpeed,
                                               VirtualPrinter::Line::tcp);
    uri = "pagewerk:socket://" + printer->address() + "?password=" + password;
  } else {
    printer = std::make_unique<VirtualPrinter>(dir.path(), std::vector<std::string>{}, 9600);
    ser2net = std::make_unique<Ser2netProcess>(dir.path(), printer->link().string());
    uri = "pagewerk:" + ser2net->rfc2217Url();
  }
  const CupsServer server(dir.path());
  addQueue(server.cupsd, "q", uri);
  printThroughQueue(dir, server.cupsd, printer->jobsDir(), document);
  // cupsd itself logs the device URI it is given and hands the backend;
  // nothing the backend says shows the password.
  const std::string log = server.cupsd.errorLog();
  for (std::size_t at = log.find(password); at != std::string::npos; at = log.find(password, at + 1)) {
    const std::size_t start = log.rfind('\n', at) + 1;
    const std::string logLine = log.substr(start, log.find('\n', at) - start);
    EXPECT_TRUE(logLine.find("DEVICE_URI=") != std::string::npos || logLine.find("device-uri") != std::string::npos)
        << logLine;
  }
}

TEST(CupsPrinting, Utf8TextThroughTheVirtualPrintersTcpPort) { printOn(Line::tcp, Document::utf8Text); }
TEST(CupsPrinting, PdfThroughTheVirtualPrintersTcpPort) { printOn(Line::tcp, Document::pdf); }
TEST(CupsPrinting, Utf8TextThroughSer2netsRfc2217Accepter) { printOn(Line::rfc2217, Document::utf8Text); }
TEST(CupsPrinting, PdfThroughSer2netsRfc2217Accepter) { printOn(Line::rfc2217, Document::pdf); }

// A small PostScript job, sent as it is.
std::string pageProgram(const std::string& words) {
  return "%!PS-Adobe-3.0\n/Courier findfont 20 scalefont setfont 72 600 moveto (" + words + ") show showpage\n";
}

TEST(CupsPrinting, AJobWaitsForAPrinterThatIsNotThereYetAndPrintsWhenItComes) {
  const TempDir dir;
  const std::uint16_t port = freeLoopbackPort();
  const CupsServer server(dir.path());
  addQueue(server.cupsd, "q", "pagewerk:socket://127.0.0.1:" + std::to_string(port));
  const fs::path file = dir.write("late.ps", pageProgram("came late"));
  const std::string job = jobIdOf(server.cupsd.client("lp -d q -o raw " + shellQuoted(file.string())));
  ASSERT_FALSE(job.empty());
  EXPECT_TRUE(eventually(
      [&] {
        const std::string listed = server.cupsd.client("lpstat -l -p q").output;
        return listed.find("connecting-to-device") != std::string::npos &&
               stateMessage(server.cupsd, "q") == "Waiting for the printer on pagewerk:socket://127.0.0.1:" +
                                                       std::to_string(port) +
                                                       " (Device timeout (24)); trying again in 2 seconds";
      },
      std::chrono::seconds(60)))
      << server.cupsd.client("lpstat -l -p q").output;
  std::this_thread::sleep_for(std::chrono::seconds(3));
  EXPECT_FALSE(jobCompleted(server.cupsd, "q", job));

  const VirtualPrinter printer(dir.path(), {"--listen", "127.0.0.1:" + std::to_string(port)}, testLineSpeed,
                               VirtualPrinter::Line::tcp);
  EXPECT_TRUE(eventually([&] { return jobCompleted(server.cupsd, "q", job); }, std::chrono::seconds(120)))
      << server.cupsd.errorLog();
  const auto printed = printedPdfs(printer.jobsDir());
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_NE(pdfToText(printed[0]).find("came late"), std::string::npos);
  EXPECT_EQ(server.cupsd.client("lpstat -l -p q").output.find("connecting-to-device"), std::string::npos);
}

TEST(CupsPrinting, ACancelEndsThePrintersJobAndTheNextJobPrintsWhole) {
  const TempDir dir;
  const VirtualPrinter printer(dir.path(), {}, testLineSpeed, VirtualPrinter::Line::tcp);
  const CupsServer server(dir.path());
  addQueue(server.cupsd, "q", "pagewerk:socket://" + printer.address());
  // Some 40 s on the line: comments first, the page at the very end.
  std::string longJob = "%!PS-Adobe-3.0\n";
  while (longJob.size() < 40000) longJob += "% filler line of a long job, never to be printed whole\n";
  longJob += pageProgram("the long job");
  const fs::path longFile = dir.write("long.ps", longJob);
  const std::string cancelled = jobIdOf(server.cupsd.client("lp -d q -o raw " + shellQuoted(longFile.string())));
  ASSERT_FALSE(cancelled.empty());
  ASSERT_TRUE(eventually([&] { return fileText(dir.path() / "capture").size() > 5000; }, std::chrono::seconds(60)))
      << server.cupsd.errorLog();
  ASSERT_EQ(server.cupsd.client("cancel " + cancelled).status, 0);
  const std::string broken = printer.settledCapture(std::chrono::milliseconds(1500));
  ASSERT_GE(broken.size(), 2u);
  EXPECT_EQ(broken.substr(broken.size() - 2), "\x03\x04") << "the capture ends without the interrupt and end of job";
  EXPECT_LT(broken.size(), longJob.size());
  EXPECT_TRUE(printedPdfs(printer.jobsDir()).empty());

  const fs::path nextFile = dir.write("next.ps", pageProgram("the next job"));
  const std::string next = jobIdOf(server.cupsd.client("lp -d q -o raw " + shellQuoted(nextFile.string())));
  EXPECT_TRUE(eventually([&] { return jobCompleted(server.cupsd, "q", next); }, std::chrono::seconds(120)))
      << server.cupsd.errorLog();
  const auto printed = printedPdfs(printer.jobsDir());
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_NE(pdfToText(printed[0]).find("the next job"), std::string::npos);
  // The next job's own bytes, framed as choice 3 frames a file, follow the broken one whole.
  const std::string capture = printer.settledCapture();
  EXPECT_EQ(capture.substr(broken.size()), postScriptJobStart + fileText(nextFile) + jobEnd);
}

TEST(CupsPrinting, APostScriptErrorFailsTheJobAndTheQueueSaysWhy) {
  const TempDir dir;
  const VirtualPrinter printer(dir.path(), {}, testLineSpeed, VirtualPrinter::Line::tcp);
  const CupsServer server(dir.path());
  addQueue(server.cupsd, "q", "pagewerk:socket://" + printer.address());
  ASSERT_EQ(server.cupsd.client("lpadmin -p q -o printer-error-policy=abort-job").status, 0);
  const fs::path file = dir.write("broken.ps", "%!PS-Adobe-3.0\nnosuchcommand\nshowpage\n");
  const std::string job = jobIdOf(server.cupsd.client("lp -d q -o raw " + shellQuoted(file.string())));
  EXPECT_TRUE(eventually([&] { return jobCompleted(server.cupsd, "q", job); }, std::chrono::seconds(120)))
      << server.cupsd.errorLog();
  const std::string log = server.cupsd.errorLog();
  EXPECT_NE(log.find("PostScript error in the job: Error: undefined; OffendingCommand: nosuchcommand"), std::string::npos)
      << log;
  EXPECT_NE(log.find("[Job " + job.substr(job.rfind('-') + 1) + "] Backend returned status 1"), std::string::npos) << log;
}

TEST(CupsPrinting, ASecondMachinePrintsThroughTheSharedQueue) {
  const TempDir dir;
  const VirtualPrinter printer(dir.path(), {}, testLineSpeed, VirtualPrinter::Line::tcp);
  const CupsServer server(dir.path());
  addQueue(server.cupsd, "q", "pagewerk:socket://" + printer.address());
  const fs::path pdf = dir.path() / "remote.pdf";
  writePdf(pdf, textPagesProgram(1, 2, 14));
  const std::string job =
      jobIdOf(server.cupsd.remoteClient("lp -h " + server.cupsd.server() + " -d q " + shellQuoted(pdf.string())));
  ASSERT_FALSE(job.empty());
  EXPECT_TRUE(eventually(
      [&] {
        return server.cupsd.remoteClient("lpstat -h " + server.cupsd.server() + " -W completed -o q").output.find(job) !=
               std::string::npos;
      },
      textJobWait))
      << server.cupsd.errorLog();
  const auto printed = printedPdfs(printer.jobsDir());
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_NE(pdfToText(printed[0]).find("page 1 line 2"), std::string::npos);
}

}  // namespace
}  // namespace pagewerk::testing
