// The printer on the network, as the user meets it: the real binary with
// PAGEWERK_COM1 set to rfc2217:// and socket:// through ser2net in front of
// the virtual printer's pseudo-terminal, and socket:// straight to the
// virtual printer's TCP port. Each set-up prints a text file, sends a
// PostScript file and resets the printer, one printer for the three (its
// state outlives each connection); every byte the printer received must be
// what the serial line gives it. Then the ways a network line fails at
// the open, and a setting that is no address.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "e2e/fault_runs.hpp"
#include "e2e/printer_lines.hpp"
#include "support/byte_values.hpp"
#include "support/loopback_peer.hpp"
#include "support/printer_job_bytes.hpp"

namespace pagewerk::testing {
namespace {

using namespace std::chrono_literals;

const std::string postScriptFile =
    "%!PS\r\n/Courier findfont 12 scalefont setfont 72 720 moveto (bytes 255, 13, 0, 4, 20, 26:) show\r\n"
    "% \xFF\r" + std::string(1, '\0') + "\x04\x14\x1A \r\nshowpage";

struct ThreeJobs {
  PrinterOnLine::Job text, postScript, reset;
};

ThreeJobs runThreeJobs(PrinterLine line) {
  TempDir dir;
  dir.write("more.txt", numberedFile(61));
  dir.write("page.ps", postScriptFile);
  PrinterOnLine printer(dir.path(), line);
  ThreeJobs outcome;
  outcome.text = printer.run(dir.path(), "2\rMORE.TXT\r1\r");
  outcome.postScript = printer.run(dir.path(), "3\rPAGE.PS\r");
  outcome.reset = printer.run(dir.path(), "4\r\r");
  return outcome;
}

TEST(PrintingNetwork, EverySetUpGivesThePrinterTheSerialLinesByteStreams) {
  std::vector<std::future<ThreeJobs>> runs;
  for (const PrinterLine line : everyPrinterLine) runs.push_back(std::async(std::launch::async, runThreeJobs, line));
  std::optional<ThreeJobs> serial;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(printerLineName(everyPrinterLine[i]));
    const ThreeJobs o = runs[i].get();
    EXPECT_EQ(o.text.run.status, 0) << lastOf(o.text.run.transcript);
    EXPECT_EQ(o.text.received, presetOneTextJob(61));
    EXPECT_NE(o.text.run.transcript.find("line 61\n"), std::string::npos) << "no echo of the last line";
    // The printer's answers in the message window: the exitserver message
    // and the status.
    EXPECT_NE(o.text.run.transcript.find("%%[ exitserver: permanent state may be changed ]%%"), std::string::npos)
        << lastOf(o.text.run.transcript);
    EXPECT_NE(o.text.run.transcript.find("%%[ status: idle ]%%"), std::string::npos) << lastOf(o.text.run.transcript);

    EXPECT_EQ(o.postScript.run.status, 0) << lastOf(o.postScript.run.transcript);
    EXPECT_EQ(o.postScript.received, postScriptJobStart + postScriptFile + jobEnd);

    EXPECT_EQ(o.reset.run.status, 0) << lastOf(o.reset.run.transcript);
    EXPECT_EQ(o.reset.received, "\x14\x04\x14");
    EXPECT_NE(o.reset.run.transcript.find("%%[ status: idle ]%%"), std::string::npos) << lastOf(o.reset.run.transcript);
    EXPECT_NE(o.reset.run.transcript.find("Press return to continue"), std::string::npos);

    if (!serial) {
      serial = o;
      continue;
    }
    EXPECT_EQ(o.text.received, serial->text.received);
    EXPECT_EQ(o.postScript.received, serial->postScript.received);
    EXPECT_EQ(o.reset.received, serial->reset.received);
  }
}

// An address as a user may type it, the scheme in capitals and the port
// with leading zeros, reaches the same printer on each network line.
TEST(PrintingNetwork, AnAddressWithItsSchemeInCapitalsAndAPortWithLeadingZerosReachesThePrinter) {
  for (const PrinterLine line : {PrinterLine::rfc2217ViaSer2net, PrinterLine::rawViaSer2net, PrinterLine::rawStraight}) {
    SCOPED_TRACE(printerLineName(line));
    TempDir dir;
    PrinterOnLine printer(dir.path(), line);
    std::string com1 = printer.com1();
    const std::size_t scheme = com1.find("://");
    std::transform(com1.begin(), com1.begin() + static_cast<std::ptrdiff_t>(scheme), com1.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    com1.insert(com1.rfind(':') + 1, "00");
    const std::size_t before = printer.printer().settledCapture().size();
    const ScriptedRun run = runScripted(dir.path(), "4\r\r", com1);
    EXPECT_EQ(run.status, 0) << lastOf(run.transcript);
    EXPECT_EQ(printer.printer().settledCapture().substr(before), "\x14\x04\x14") << com1;
    EXPECT_NE(run.transcript.find("%%[ status: idle ]%%"), std::string::npos) << com1 << lastOf(run.transcript);
  }
}

// A printer not there yet, as the network shows it: nobody listens on the
// port, or ser2net accepts and closes at once because its device cannot be
// opened (it says so in a line first). Each kind of line gives the retry
// dialogue, at once each time it is asked again.
TEST(PrintingNetwork, ARefusedConnectionIsThePrinterNotThereYet) {
  const struct {
    const char* name;
    std::string (*com1)(const Ser2netProcess&);
  } cases[] = {
      {"socket:// to a port nobody listens on",
       [](const Ser2netProcess&) { return "socket://127.0.0.1:" + std::to_string(refusingLoopbackPort()); }},
      {"rfc2217:// to ser2net without its device", [](const Ser2netProcess& s) { return s.rfc2217Url(); }},
      {"socket:// to ser2net without its device", [](const Ser2netProcess& s) { return s.rawUrl(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write("job.txt", numberedFile(3));
    const Ser2netProcess server(dir.path(), (dir.path() / "no-such-device").string());
    const auto start = std::chrono::steady_clock::now();
    const ScriptedRun run = runScripted(dir.path(), "2\rJOB.TXT\ry\rn\r", c.com1(server));
    EXPECT_EQ(run.status, 0);
    const std::string dialogue =
        "Device Timeout\nIs the printer connected to the computer?\nShall we try again? (y/n)? ";
    EXPECT_NE(run.transcript.find(dialogue + "y\n" + dialogue + "n\n"), std::string::npos) << lastOf(run.transcript);
    EXPECT_EQ(run.transcript.find("STYLE OF PRINTING"), std::string::npos) << "a style was asked for";
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << "a refusal took the 5 s wait";
  }
}

struct PeerRun {
  ScriptedRun run;
  std::string address;  // the peer's "127.0.0.1:PORT"
};

// A text job of a 3-line file over rfc2217:// to a loopback peer that
// `serve` scripts for the one connection it accepts; "n" at the retry
// question. Returns once the program and the peer are done.
PeerRun printToScriptedRfc2217Peer(const std::function<void(LoopbackPeer&)>& serve) {
  TempDir dir;
  dir.write("job.txt", numberedFile(3));
  LoopbackPeer peer;
  std::thread server([&] {
    if (peer.accept(10s)) serve(peer);
  });
  PeerRun outcome;
  outcome.address = "127.0.0.1:" + std::to_string(peer.port());
  outcome.run = runScripted(dir.path(), "2\rJOB.TXT\rn\r", "rfc2217://" + outcome.address);
  server.join();
  return outcome;
}

// A device server that takes the COM port option but runs its port at 300
// baud says so in its answer to the speed: the dialogue shows it in one
// line and treats the printer as not there, and no job goes out.
TEST(PrintingNetwork, ADeviceServerAtAnotherSpeedIsSaidSoAndThePrinterIsNotThere) {
  std::string afterSetUp;
  const PeerRun outcome = printToScriptedRfc2217Peer([&](LoopbackPeer& peer) {
    peer.receive(15);  // the offers
    peer.send(bytes({255, 253, 0, 255, 251, 0, 255, 253, 3, 255, 251, 3, 255, 253, 44}));
    peer.receive(59);  // the settings
    peer.send(bytes({255, 250, 44, 101, 0, 0, 0x01, 0x2C, 255, 240, 255, 250, 44, 102, 8, 255, 240, 255, 250, 44,
                     103, 1, 255, 240, 255, 250, 44, 104, 1, 255, 240, 255, 250, 44, 111, 0x33, 255, 240, 255, 250,
                     44, 107, 0x30, 255, 240}));
    afterSetUp = peer.receiveUntilClosed();
  });
  const ScriptedRun& run = outcome.run;
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.transcript.find("The device server runs its port at 300 baud, not 9600.\nDevice Timeout\n"
                                "Is the printer connected to the computer?\nShall we try again? (y/n)? n\n"),
            std::string::npos)
      << lastOf(run.transcript);
  EXPECT_EQ(run.transcript.find("STYLE OF PRINTING"), std::string::npos) << "a style was asked for";
  EXPECT_EQ(afterSetUp, "") << "bytes went to a port that runs otherwise";
}

// rfc2217:// pointed at a raw port: nothing there speaks Telnet, so the
// dialogue says what the port is and the job's bytes never go. The port is
// a peer that reads what comes, or ser2net's raw accepter, which hands it to
// the printer.
TEST(PrintingNetwork, ARawPortNamedAsRfc2217IsSaidSoAndGetsNoJob) {
  const std::string offers = bytes({255, 251, 0, 255, 251, 3, 255, 251, 44, 255, 253, 0, 255, 253, 3});
  const auto expectRefusal = [&](const ScriptedRun& run, const std::string& address, const std::string& received) {
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.transcript.find("no RFC 2217 answer from " + address + "; for a raw port use socket://\n"
                                  "Device Timeout\n"),
              std::string::npos)
        << lastOf(run.transcript);
    EXPECT_EQ(run.transcript.find("STYLE OF PRINTING"), std::string::npos) << "a style was asked for";
    EXPECT_EQ(received, offers) << "more than the offers reached the raw port";
  };
  {
    SCOPED_TRACE("a peer that reads");
    std::string received;
    const PeerRun outcome =
        printToScriptedRfc2217Peer([&](LoopbackPeer& peer) { received = peer.receiveUntilClosed(20s); });
    expectRefusal(outcome.run, outcome.address, received);
  }
  {
    SCOPED_TRACE("ser2net's raw accepter in front of the printer");
    TempDir dir;
    dir.write("job.txt", numberedFile(3));
    PrinterOnLine printer(dir.path(), PrinterLine::rawViaSer2net);
    const std::string address = printer.com1().substr(std::string("socket://").size());
    const std::size_t before = printer.printer().settledCapture().size();
    const ScriptedRun run = runScripted(dir.path(), "2\rJOB.TXT\rn\r", "rfc2217://" + address);
    expectRefusal(run, address, printer.printer().settledCapture().substr(before));
  }
}

TEST(PrintingNetwork, ANameThatDoesNotResolveIsADeviceThatIsNotThere) {
  TempDir dir;
  dir.write("job.txt", numberedFile(3));
  const ScriptedRun run = runScripted(dir.path(), "2\rJOB.TXT\r\r", "rfc2217://no-such-printer.invalid:2217");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.transcript.find("Error number  68  reported\nUnexpected error. What have you done? Press return\n? \n"),
            std::string::npos)
      << lastOf(run.transcript);
}

TEST(PrintingNetwork, AMalformedAddressIsRefusedAtStartInOneLine) {
  for (const char* setting : {"rfc2217://printer", "socket://[::1]", "socket://print_server:9100", "tcp://host:1"}) {
    SCOPED_TRACE(setting);
    TempDir dir;
    const ScriptedRun run = runScripted(dir.path(), "5\r", setting);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.transcript, "") << "the program started";
    const std::string errors = fileText(dir.path() / "errors");
    EXPECT_TRUE(errors.starts_with("pagewerk: PAGEWERK_COM1 must be a device path, rfc2217://HOST:PORT or "
                                   "socket://HOST:PORT: "))
        << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
  }
}

}  // namespace
}  // namespace pagewerk::testing
