// Fault runs on a network printer line in a real terminal (tmux): the
// server killed in the middle of a text job, once ser2net in front of the
// printer (rfc2217://), once the printer's own TCP port (socket://). The
// connection is gone for good, so the job ends at once with the fatal
// report instead of waiting 60 s for a peer that cannot come back; the
// terminal is given back as it was and the printer got only the job's bytes.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "e2e/printing_e2e.hpp"
#include "support/printer_job_bytes.hpp"
#include "support/ser2net_process.hpp"

namespace pagewerk::testing {
namespace {

using namespace std::chrono_literals;

TEST(FaultNetwork, AServerKilledInTheMiddleOfAJobEndsItAtOnceWithAClearMessage) {
  for (bool throughSer2net : {true, false}) {
    SCOPED_TRACE(throughSer2net ? "ser2net killed (rfc2217://)" : "the printer's port killed (socket://)");
    TempDir dir;
    const std::string text = numberedFile(300);
    dir.write("job.txt", text);
    VirtualPrinter printer(dir.path(), {}, 9600,
                           throughSer2net ? VirtualPrinter::Line::pseudoTerminal : VirtualPrinter::Line::tcp);
    std::unique_ptr<Ser2netProcess> server;
    if (throughSer2net) server = std::make_unique<Ser2netProcess>(dir.path(), std::filesystem::read_symlink(printer.link()).string());
    const std::string com1 = throughSer2net ? server->rfc2217Url() : "socket://" + printer.address();

    TmuxScreen tmux;
    tmux.start("stty -g > before; \"$PAGEWERK\"; status=$?; stty -g > after; exit $status",
               {{"LC_ALL", "C.UTF-8"}, {"PAGEWERK_COM1", com1}, {"PAGEWERK", PAGEWERK_BINARY}}, dir.path());
    ASSERT_NO_FATAL_FAILURE(startTextJob(tmux, "JOB.TXT"));
    ASSERT_TRUE(tmux.waitFor("line 10", 20s)) << tmux.text();
    if (server) {
      server->kill();
    } else {
      printer.signal(SIGKILL);
    }
    const auto killed = std::chrono::steady_clock::now();
    ASSERT_TRUE(tmux.waitFor("Device timeout in line 0 of module PAGEWERK", 10s)) << tmux.text();
    EXPECT_LT(std::chrono::steady_clock::now() - killed, 3s) << "waited for a peer that cannot come back";
    ASSERT_TRUE(tmux.waitFor("Hit any key to return to system", 5s)) << tmux.text();
    tmux.press("Enter");
    EXPECT_EQ(tmux.waitForExit(5s), 0) << tmux.text();
    EXPECT_EQ(tmux.query("#{alternate_on}"), "0");
    EXPECT_EQ(dir.read("after"), dir.read("before"));
    if (server) {
      const std::string captured = printer.settledCapture();
      const std::string whole = presetOneTextJob(300);
      EXPECT_LT(captured.size(), whole.size());
      EXPECT_EQ(whole.compare(0, captured.size(), captured), 0) << "the printer got bytes of no job";
    }
    EXPECT_EQ(dir.read("job.txt"), text);
  }
}

}  // namespace
}  // namespace pagewerk::testing
