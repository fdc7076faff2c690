// Printing from applications: a real cupsd of the test's own sends its
// queue's jobs through the pagewerk backend to the virtual printer, on its
// TCP port and through ser2net's RFC 2217 accepter in front of its
// pseudo-terminal; a printer that comes late, a cancel in the middle of a
// job, a PostScript error, and a second machine printing on the shared queue.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "e2e/cups_e2e.hpp"
#include "e2e/printing_e2e.hpp"
#include "support/pdf_making.hpp"
#include "support/printer_job_bytes.hpp"
#include "support/ser2net_process.hpp"

namespace pagewerk::testing {
namespace {

const std::string utf8Text = "Grüße aus Köln: 5 € für Smørrebrød\nZweite Zeile, ça va?\n";

// The printer's own messages, as the virtual printer words them.
bool isPrinterMessage(const std::string& message) {
  return message.rfind("exitserver: permanent state may be changed", 0) == 0 || message.rfind("status: ", 0) == 0;
}

// lp a UTF-8 text file and a PDF through the queue: both print, both jobs
// complete, and while they print the queue shows what the printer says.
void printTextAndPdf(const TempDir& dir, const CupsdProcess& cupsd, const fs::path& jobsDir) {
  const fs::path text = dir.write("greeting.txt", utf8Text);
  const fs::path pdf = dir.path() / "letter.pdf";
  writePdf(pdf, textPagesProgram(1, 3, 14));

  const std::string textJob = jobIdOf(cupsd.client("lp -d q -t greeting " + shellQuoted(text.string())));
  const std::string pdfJob = jobIdOf(cupsd.client("lp -d q -t letter " + shellQuoted(pdf.string())));
  ASSERT_FALSE(textJob.empty());
  ASSERT_FALSE(pdfJob.empty());
  std::string seenMessage;
  EXPECT_TRUE(eventually(
      [&] {
        const std::string message = stateMessage(cupsd, "q");
        if (isPrinterMessage(message)) seenMessage = message;
        return !seenMessage.empty();
      },
      textJobWait))
      << cupsd.errorLog();
  EXPECT_TRUE(eventually([&] { return jobCompleted(cupsd, "q", textJob) && jobCompleted(cupsd, "q", pdfJob); },
                         2 * textJobWait))
      << cupsd.errorLog();

  const auto printed = printedPdfs(jobsDir);
  ASSERT_EQ(printed.size(), 2u);
  // The text page looks exactly as CUPS laid it out (its font carries no
  // text a reader could take back); the PDF's text reads back.
  EXPECT_LT(differingShare(renderedPage(printed[0], dir.path() / "printed.pgm"),
                           renderedPage(cupsLayoutOf(dir.path(), "q", text), dir.path() / "layout.pgm")),
            0.001);
  const std::string letter = pdfToText(printed[1]);
  EXPECT_NE(letter.find("page 1 line 1"), std::string::npos) << letter;
  EXPECT_NE(letter.find("page 1 line 3"), std::string::npos) << letter;
  EXPECT_EQ(cupsd.errorLog().find("PostScript error in the job"), std::string::npos);
}

TEST(CupsPrinting, TextAndPdfThroughTheVirtualPrintersTcpPort) {
  const TempDir dir;
  // The job-server password travels in the device URI.
  const VirtualPrinter printer(dir.path(), {"--password", "4711"}, testLineSpeed, VirtualPrinter::Line::tcp);
  const CupsServer server(dir.path());
  addQueue(server.cupsd, "q", "pagewerk:socket://" + printer.address() + "?password=4711");
  printTextAndPdf(dir, server.cupsd, printer.jobsDir());
  // cupsd itself logs the device URI it is given and hands the backend;
  // nothing the backend says shows the password.
  const std::string log = server.cupsd.errorLog();
  for (std::size_t at = log.find("4711"); at != std::string::npos; at = log.find("4711", at + 1)) {
    const std::size_t start = log.rfind('\n', at) + 1;
    const std::string line = log.substr(start, log.find('\n', at) - start);
    EXPECT_TRUE(line.find("DEVICE_URI=") != std::string::npos || line.find("device-uri") != std::string::npos) << line;
  }
}

TEST(CupsPrinting, TextAndPdfThroughSer2netsRfc2217Accepter) {
  const TempDir dir;
  const VirtualPrinter printer(dir.path(), {}, 9600);
  const Ser2netProcess ser2net(dir.path(), printer.link().string());
  const CupsServer server(dir.path());
  addQueue(server.cupsd, "q", "pagewerk:" + ser2net.rfc2217Url());
  printTextAndPdf(dir, server.cupsd, printer.jobsDir());
}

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
               stateMessage(server.cupsd, "q").rfind("Waiting for the printer on pagewerk:socket://127.0.0.1:", 0) == 0;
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
  const fs::path text = dir.write("remote.txt", utf8Text);
  const std::string job =
      jobIdOf(server.cupsd.remoteClient("lp -h " + server.cupsd.server() + " -d q " + shellQuoted(text.string())));
  ASSERT_FALSE(job.empty());
  EXPECT_TRUE(eventually(
      [&] { return server.cupsd.remoteClient("lpstat -h " + server.cupsd.server() + " -W completed -o q").output.find(job) !=
                   std::string::npos; },
      textJobWait))
      << server.cupsd.errorLog();
  const auto printed = printedPdfs(printer.jobsDir());
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_LT(differingShare(renderedPage(printed[0], dir.path() / "printed.pgm"),
                           renderedPage(cupsLayoutOf(dir.path(), "q", text), dir.path() / "layout.pgm")),
            0.001);
}

}  // namespace
}  // namespace pagewerk::testing
