// The virtual printer end to end: the program's own printer line (termios on
// the virtual printer's pseudo-terminal) sends jobs; Ghostscript prints them.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "printer/ports/network/network_port.hpp"
#include "printer/line/printer_messages.hpp"
#include "real_line_fixture.hpp"
#include "support/pdf_reading.hpp"
#include "support/virtual_printer_process.hpp"

namespace pagewerk {
namespace {

using namespace std::chrono_literals;

// What the printer answers on channel 2, until `until` has come or the
// time is up; what came after it stays in `replies` for the next call.
std::string answerUntil(Session& session, std::string& replies, std::string_view until,
                        std::chrono::milliseconds most = 10s) {
  // The deadline runs on the machine's own clock, because the printer is a separate process that
  // works in real time. It is tested before each look, so a `most` of zero would return without
  // looking.
  const auto deadline = std::chrono::steady_clock::now() + most;
  while (std::chrono::steady_clock::now() < deadline) {
    // Asking for no more than the bytes already waiting keeps the read from waiting for others
    // past the deadline.
    const int waiting = pendingBytes(session, 2);
    if (waiting > 0) replies += readBytes(session, waiting, 2);
    // The search covers the collected text, not just the last read. An `until` split over two
    // reads is therefore found, and so is one left over from an earlier call.
    const auto found = replies.find(until);
    if (found != std::string::npos) {
      std::string answer = replies.substr(0, found + until.size());
      replies.erase(0, found + until.size());
      return answer;
    }
    std::this_thread::sleep_for(5ms);
  }
  // On a timeout the caller gets whatever came, so a failed comparison shows the partial answer,
  // and `replies` starts empty for the next call.
  return std::exchange(replies, {});
}

// One printer process with its line open on channel 2. Tests send raw job bytes and read answers,
// where \x04 marks the end of a job and comes back once the printer is done with it.
struct PrinterOnLine {
  explicit PrinterOnLine(std::vector<std::string> options, std::vector<std::string> environment = {})
      : printer(VIRTUAL_PRINTER_BINARY, withJobs(std::move(options)), std::move(environment)), line(printer.path()) {
    line.openLine();
  }
  // The close runs while the session and the printer still exist, since members are destroyed
  // after this body. A test may already have closed channel 2 itself, so closing it twice has to
  // work.
  ~PrinterOnLine() { closeChannel(line.session, {2}); }

  // Called while `printer` is being initialised, when the object is only partly built. It may use
  // `jobs`, which is built before, but none of the members after it.
  std::vector<std::string> withJobs(std::vector<std::string> options) {
    options.insert(options.end(), {"--jobs", jobs.path().string()});
    return options;
  }
  void send(std::string_view bytes) { putText(line.session, 2, bytes); }
  std::string replyUntil(std::string_view until, std::chrono::milliseconds most = 10s) {
    return answerUntil(line.session, replies, until, most);
  }

  // The order of these members matters. `printer` is started with the path of `jobs`, and `line`
  // needs the path the started printer gives. Destruction runs backwards, so the line goes first
  // and the directory outlives the process that writes into it.
  testing::TempDir jobs;
  testing::VirtualPrinterProcess printer;
  testing::RealLineFixture line;
  std::string replies;
};

using testing::pdfPageCount;
using testing::pdfText;

// Comes after an error and after byte 3 alike, when the printer skips input up to the next \x04.
const std::string flushing = "%%[ Flushing: rest of job (to end-of-file) will be ignored ]%%\r\n";

// The answer must be \x04 alone, which shows that the job reported no error. The PDF is looked for
// straight after it with no further wait, so it has to be complete before the printer sends that
// byte.
TEST(VirtualPrinter, AJobInAPdfWithItsPagesOut) {
  PrinterOnLine p({});
  ASSERT_FALSE(p.printer.path().empty());
  p.send("%!PS\r/Courier findfont 12 scalefont setfont\r");
  p.send("72 720 moveto (first page) show showpage\r72 720 moveto (second page) show showpage\r");
  p.send("\x04");
  EXPECT_EQ(p.replyUntil("\x04"), "\x04");
  const auto pdf = p.jobs.path() / "job-1.pdf";
  ASSERT_TRUE(std::filesystem::exists(pdf));
  EXPECT_EQ(pdfPageCount(pdf), 2);
  const std::string text = pdfText(pdf);
  EXPECT_NE(text.find("first page"), std::string::npos) << text;
  EXPECT_NE(text.find("second page"), std::string::npos) << text;
}

// The first job only changes settings. It must not use up a number either: the job after it, the
// first with a page, becomes job-1.pdf.
TEST(VirtualPrinter, AJobThatPrintsNothingLeavesNoPdf) {
  PrinterOnLine p({});
  p.send("serverdict begin 0 exitserver statusdict begin 25 9600 7 setsccbatch end\r\x04");
  EXPECT_EQ(p.replyUntil("\x04"), "%%[ exitserver: permanent state may be changed ]%%\r\n\x04");
  p.send("%!PS\r/Courier findfont 12 scalefont setfont 72 720 moveto (paper) show showpage\r\x04");
  EXPECT_EQ(p.replyUntil("\x04"), "\x04");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(p.jobs.path()))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"job-1.pdf"});
  EXPECT_NE(pdfText(p.jobs.path() / "job-1.pdf").find("paper"), std::string::npos);
}

// A second run into the same directory (make run again) keeps the first
// run's PDFs and numbers its own on from the highest.
TEST(VirtualPrinter, PdfsAlreadyInTheJobsDirectoryStay) {
  // The printer is already started when these files are written, so its numbering must rest on a
  // look at the directory made after the start.
  PrinterOnLine p({});
  p.jobs.write("job-1.pdf", "earlier run");
  p.jobs.write("job-7.pdf", "earlier run");
  p.jobs.write("job-x.pdf", "not a job's");
  p.send("%!PS\r/Courier findfont 12 scalefont setfont 72 720 moveto (paper) show showpage\r\x04");
  EXPECT_EQ(p.replyUntil("\x04"), "\x04");
  EXPECT_EQ(p.jobs.read("job-1.pdf"), "earlier run");
  EXPECT_EQ(p.jobs.read("job-7.pdf"), "earlier run");
  // The highest number there is 7, so the new PDF is 7 + 1 = 8. The gap from 2 to 6 is not filled,
  // and job-x.pdf has no number to count.
  EXPECT_NE(pdfText(p.jobs.path() / "job-8.pdf").find("paper"), std::string::npos);
}

// Comparing the whole answer also proves that "(not run) =" was skipped, as its text would stand
// before the final \x04.
TEST(VirtualPrinter, AnErrorIsReportedAndTheRestOfTheJobFlushed) {
  PrinterOnLine p({});
  p.send("foo\r(not run) =\r\x04");
  EXPECT_EQ(p.replyUntil("\x04"), "%%[ Error: undefined; OffendingCommand: foo ]%%\r\n" + flushing + "\x04");
  // The next job runs normally.
  p.send("(next) =\r\x04");
  EXPECT_EQ(p.replyUntil("\x04"), "next\r\n\x04");
}

// No \x04 is needed to get a status answer, so these replies are read up to their line end. The
// definition prints nothing but opens a job, which turns idle into busy until \x04 ends it.
TEST(VirtualPrinter, StatusRequestsAreAnsweredAtOnceAlsoInAJob) {
  PrinterOnLine p({});
  p.send("\x14");
  EXPECT_EQ(p.replyUntil("\r\n"), "%%[ status: idle ]%%\r\n");
  p.send("/x 1 def\r\x14");
  EXPECT_EQ(p.replyUntil("\r\n"), "%%[ status: busy; source: serial 25 ]%%\r\n");
  p.send("\x04");
  EXPECT_EQ(p.replyUntil("\x04"), "\x04");
}

TEST(VirtualPrinter, TheLineClosesAndOpensAgainBetweenOperations) {
  PrinterOnLine p({});
  p.send("(one) =\r\x04");
  closeChannel(p.line.session, {2});
  std::this_thread::sleep_for(300ms);  // its answer arrives while nobody listens
  p.line.openLine();
  p.send("\x14");
  // What came while the line was closed was discarded at the open.
  EXPECT_EQ(p.replyUntil("\r\n"), "%%[ status: idle ]%%\r\n");
  p.send("(two) =\r\x04");
  // Only "two" may come: the answer to the first job must not turn up late in this one.
  EXPECT_EQ(p.replyUntil("\x04"), "two\r\n\x04");
}

// Unlike a PostScript error, byte 3 gives no Error line, only the flushing message. The text after
// it is dropped up to \x04.
TEST(VirtualPrinter, ByteThreeAbandonsTheJob) {
  PrinterOnLine p({});
  p.send("/x 1 def\r\x03(ignored) =\r\x04");
  EXPECT_EQ(p.replyUntil("\x04"), flushing + "\x04");
}

// Jobs killed by byte 3, or left running when the printer stops, leave
// nothing behind: no half-written PDF, no temporary file of Ghostscript's.
TEST(VirtualPrinter, StoppedInTheMiddleOfAJobItLeavesNoFilesBehind) {
  // Ghostscript's temporary files go here through TMPDIR, where they can be counted. Being
  // declared before `p`, the directory also outlives the printer.
  testing::TempDir scratch;
  PrinterOnLine p({}, {"TMPDIR=" + scratch.path().string()});
  p.send("%!PS\r/Courier findfont 12 scalefont setfont 72 720 moveto (half) show\r\x03");
  EXPECT_EQ(p.replyUntil(flushing), flushing);
  p.send("\x04");
  EXPECT_EQ(p.replyUntil("\x04"), "\x04");
  // The status request comes last on purpose: its busy answer shows that the printer has read the
  // job's bytes before it. Without \x04 the job stays open although its page is finished.
  p.send("%!PS\r/Courier findfont 12 scalefont setfont 72 720 moveto (cut off) show showpage\r\x14");
  EXPECT_EQ(p.replyUntil("\r\n"), "%%[ status: busy; source: serial 25 ]%%\r\n");
  // Its Ghostscript has had the page and is writing the PDF when the printer stops.
  std::this_thread::sleep_for(500ms);
  closeChannel(p.line.session, {2});
  p.printer.stop();
  EXPECT_TRUE(std::filesystem::is_empty(p.jobs.path()));
  std::vector<std::string> left;
  // The walk is recursive, so a leftover inside a subdirectory counts, as does an empty
  // subdirectory.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(scratch.path()))
    left.push_back(entry.path().string());
  EXPECT_EQ(left, std::vector<std::string>{});
}

// The wrong password 0 ends the job with an error and a flush. The second job shows that the
// refusal does not carry over and that 1234 is accepted.
TEST(VirtualPrinter, ExitserverWantsThePrintersPassword) {
  PrinterOnLine p({"--password", "1234"});
  p.send("serverdict begin 0 exitserver\r\x04");
  EXPECT_EQ(p.replyUntil("\x04"), "%%[ Error: invalidaccess; OffendingCommand: exitserver ]%%\r\n" + flushing + "\x04");
  p.send("serverdict begin 1234 exitserver statusdict begin 25 9600 7 setsccbatch end\r\x04");
  EXPECT_EQ(p.replyUntil("\x04"), "%%[ exitserver: permanent state may be changed ]%%\r\n\x04");
}

TEST(VirtualPrinter, TheCaptureRecordsEveryByteReceived) {
  testing::TempDir dir;
  const auto capture = dir.path() / "capture";
  std::string sent;
  for (int byte = 0; byte < 256; ++byte) {
    // These three act on the job instead of being part of it: 3 abandons it, 4 ends it and 20 asks
    // for the status. Bytes 20 and 4 are added at the end, which makes 253 + 2 = 255 bytes; byte 3
    // is left out.
    if (byte != 3 && byte != 4 && byte != 20) sent += static_cast<char>(byte);
  }
  sent += "\x14\x04";
  {
    // The inner block ends the printer before the capture is read. The reply itself is not
    // checked; waiting for it gives the printer time to take in the whole job.
    PrinterOnLine p({"--capture", capture.string()});
    p.send(sent);
    p.replyUntil("\x04");
  }
  EXPECT_EQ(dir.read("capture"), sent);
}

TEST(VirtualPrinter, TheMonitorShowsWhatThePrinterAnswers) {
  PrinterOnLine p({});
  p.send("foo\r\x04");
  // Gives the answer time to arrive, so that the monitor finds the complete messages when it
  // looks.
  std::this_thread::sleep_for(1500ms);
  showPrinterMessages(p.line.session);
  EXPECT_EQ(p.line.terminal.row(21), "%%[ Error: undefined; OffendingCommand: foo ]%%");
  EXPECT_EQ(p.line.terminal.row(22), "%%[ Flushing: rest of job (to end-of-file) will be ignored ]%%");
  EXPECT_EQ(p.line.terminal.row(23), "\x04");
}

TEST(VirtualPrinter, FaultSwitches) {
  {
    SCOPED_TRACE("--silent");
    PrinterOnLine p({"--silent"});
    p.send("\x14(x) =\r\x04");
    // The marker never comes, so this waits the full 1500 ms and returns whatever arrived. Neither
    // the status request nor the job may get an answer.
    EXPECT_EQ(p.replyUntil("\x04", 1500ms), "");
  }
  {
    SCOPED_TRACE("--flood");
    PrinterOnLine p({"--flood", "2000"});
    p.send("\x14");
    std::this_thread::sleep_for(500ms);
    try {
      // Asking for a single byte is enough: the overflow is reported as a Failure by the read,
      // however little it asks for.
      readBytes(p.line.session, 1, 2);
      ADD_FAILURE() << "a flood of 2000 bytes fitted in the receive buffer";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.number(), failure::bufferOverflow);
    }
  }
  {
    SCOPED_TRACE("--stray-opener");
    PrinterOnLine p({"--stray-opener"});
    p.send("\x14");
    std::this_thread::sleep_for(300ms);
    const auto started = std::chrono::steady_clock::now();
    showPrinterMessages(p.line.session);
    // The message never gets its closing part, so the monitor has to wait out its patience before
    // showing what it has. The bound allows 500 ms less than that.
    EXPECT_GE(std::chrono::steady_clock::now() - started, closerQuietPatience - 500ms);
    EXPECT_EQ(p.line.terminal.row(23), "%%[ status: idle");
  }
}

}  // namespace
}  // namespace pagewerk

namespace pagewerk {
namespace {

// On its TCP port a caller who comes while another is served waits; the
// job the first began goes on for the next, and the job numbers go on.
TEST(VirtualPrinter, OnItsTcpPortItServesOneCallerAtATimeAndOutlivesEach) {
  testing::TempDir jobs;
  testing::VirtualPrinterProcess printer(VIRTUAL_PRINTER_BINARY,
                                         {"--listen", "127.0.0.1:0", "--jobs", jobs.path().string()});
  // Port 0 lets the system pick a free port, so the real number is known only from the address the
  // printer reports.
  const std::string& address = printer.path();
  ASSERT_TRUE(address.starts_with("127.0.0.1:")) << address;
  const auto port = static_cast<std::uint16_t>(std::stoi(address.substr(address.find(':') + 1)));
  auto caller = [&] {
    // The fixture lives on the heap because its session points at its own opener; moving it would
    // leave that pointer behind.
    auto line = std::make_unique<testing::RealLineFixture>(
        std::make_unique<NetworkPortFactory>(NetworkPortFactory::Protocol::rawTcp, "127.0.0.1", port));
    line->openLine();
    return line;
  };
  std::string replies;

  auto first = caller();
  // No \x04 and no showpage: the job and its page are still open when this caller leaves.
  putText(first->session, 2, "%!PS\r/Courier findfont 12 scalefont setfont 72 720 moveto (across) show\r");
  auto second = caller();
  putText(second->session, 2, "\x14");
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(pendingBytes(second->session, 2), 0) << "two callers served at once";
  closeChannel(first->session, {2});
  // The second caller has sent no job of its own, so busy can only mean the first caller's job.
  // The request sent while waiting was kept and is answered now.
  EXPECT_EQ(answerUntil(second->session, replies, "\r\n"), "%%[ status: busy; source: serial 25 ]%%\r\n");
  putText(second->session, 2, "( callers) show showpage\r\x04");
  EXPECT_EQ(answerUntil(second->session, replies, "\x04"), "\x04");
  closeChannel(second->session, {2});

  auto third = caller();
  putText(third->session, 2, "72 700 moveto (next) show showpage\r\x04");
  EXPECT_EQ(answerUntil(third->session, replies, "\x04"), "\x04");
  closeChannel(third->session, {2});

  printer.stop();
  // (Ghostscript's text keeps the page's left margin as blanks.)
  EXPECT_TRUE(testing::pdfText(jobs.path() / "job-1.pdf").ends_with(" across callers\n"));
  EXPECT_TRUE(testing::pdfText(jobs.path() / "job-2.pdf").ends_with(" next\n"));
  // Two \x04 bytes were sent in all, so there are two PDFs; a caller hanging up does not end a
  // job.
  EXPECT_FALSE(std::filesystem::exists(jobs.path() / "job-3.pdf"));
}

}  // namespace
}  // namespace pagewerk
