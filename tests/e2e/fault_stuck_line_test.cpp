// Fault runs on a printer line that stops taking bytes in the middle of a
// text job, once on every kind of line: a pseudo-terminal whose output is
// held stopped, a socket:// peer that reads nothing, an rfc2217:// server
// that reports Clear To Send off, and ser2net (RFC 2217 and raw) in front of
// a pseudo-terminal held stopped. The break key must end the job and the
// close that follows within a moment, not after the 60 s drain rule.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "e2e/fault_runs.hpp"
#include "support/byte_values.hpp"
#include "support/loopback_peer.hpp"
#include "support/printer_job_bytes.hpp"
#include "support/ser2net_process.hpp"
#include "support/test_pty.hpp"

namespace pagewerk::testing {
namespace {

using namespace std::chrono_literals;

enum class StuckLine { pseudoTerminal, rawTcp, rfc2217, rfc2217ViaSer2net, rawViaSer2net };

// The far end of a line that stops: it holds the line from before the
// program opens it until the test ends.
class StoppedPrinter {
 public:
  StoppedPrinter(const std::filesystem::path& dir, StuckLine kind) : kind_(kind) {
    if (kind == StuckLine::pseudoTerminal || viaSer2net()) {
      pty_ = std::make_unique<TestPty>(TestPty::Slave::openedByName);
      // Output held stopped, as by a printer that keeps its lines off: the
      // state belongs to the terminal, so it holds for the program's open too.
      held_ = ::open(pty_->slavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
      if (held_ >= 0) ::tcflow(held_, TCOOFF);
      if (viaSer2net()) {
        // ser2net stops reading the connection once the device takes
        // nothing; its small receive buffer lets that reach the program
        // after a few kilobytes, as with the socket:// peer below.
        server_ = std::make_unique<Ser2netProcess>(dir, pty_->slavePath());
        server_->shrinkReceiveBuffers(2048);
      }
      return;
    }
    peer_ = std::make_unique<LoopbackPeer>();
    peer_->shrinkReceiveBuffer(2048);
    serving_ = std::thread([this] { serve(); });
  }
  ~StoppedPrinter() {
    server_.reset();
    done_.set_value();
    if (serving_.joinable()) serving_.join();
    if (held_ >= 0) ::close(held_);
  }
  StoppedPrinter(const StoppedPrinter&) = delete;
  StoppedPrinter& operator=(const StoppedPrinter&) = delete;

  std::string com1() const {
    switch (kind_) {
      case StuckLine::pseudoTerminal: return pty_->slavePath();
      case StuckLine::rawTcp: return "socket://127.0.0.1:" + std::to_string(peer_->port());
      case StuckLine::rfc2217: return "rfc2217://127.0.0.1:" + std::to_string(peer_->port());
      case StuckLine::rfc2217ViaSer2net: return server_->rfc2217Url();
      case StuckLine::rawViaSer2net: return server_->rawUrl();
    }
    return {};
  }

 private:
  bool viaSer2net() const { return kind_ == StuckLine::rfc2217ViaSer2net || kind_ == StuckLine::rawViaSer2net; }

  void serve() {
    if (!peer_->accept(10s)) return;
    if (kind_ == StuckLine::rfc2217) {
      // Agree to everything, take the modem-state mask, then report DSR on
      // and CTS off: the open succeeds, the first byte cannot go.
      peer_->receive(15);
      peer_->send(bytes({255, 253, 0, 255, 251, 0, 255, 253, 3, 255, 251, 3, 255, 253, 44}));
      peer_->receive(10 + 7 * 7);
      peer_->send(bytes({255, 250, 44, 111, 0x33, 255, 240, 255, 250, 44, 107, 0x20, 255, 240}));
    }
    // Then read nothing more, and keep the connection until the test ends.
    done_.get_future().wait();
  }

  StuckLine kind_;
  std::unique_ptr<TestPty> pty_;
  int held_ = -1;
  std::unique_ptr<Ser2netProcess> server_;
  std::unique_ptr<LoopbackPeer> peer_;
  std::thread serving_;
  std::promise<void> done_;
};

struct BreakRun {
  bool stuck = false;
  std::optional<int> status;
  double secondsAfterBreak = 0;
  std::string transcript;
};

BreakRun breakAStuckJob(StuckLine kind) {
  TempDir dir;
  dir.write("job.txt", numberedFile(300));
  StoppedPrinter printer(dir.path(), kind);
  RunningProgram program(dir.path(), printer.com1());
  program.type("2\rJOB.TXT\r1\r");
  BreakRun run;
  // Stuck: the screen stands still for two seconds once the job began
  // (with Clear To Send off its very first byte cannot go; the others take
  // some kilobytes first).
  if (program.waitForText(kind == StuckLine::rfc2217 ? "filename: JOB.TXT" : "line 1\n", 20s)) {
    std::string seen = program.transcript();
    auto stillSince = std::chrono::steady_clock::now();
    const auto giveUp = stillSince + 30s;
    while (std::chrono::steady_clock::now() < giveUp && program.running()) {
      std::this_thread::sleep_for(100ms);
      std::string now = program.transcript();
      if (now != seen) {
        seen = std::move(now);
        stillSince = std::chrono::steady_clock::now();
      } else if (std::chrono::steady_clock::now() - stillSince >= 2s) {
        run.stuck = seen.find("line 300\n") == std::string::npos;
        break;
      }
    }
  }
  program.type("\x03");
  const auto broke = std::chrono::steady_clock::now();
  run.status = program.waitForExit(70s);
  run.secondsAfterBreak = std::chrono::duration<double>(std::chrono::steady_clock::now() - broke).count();
  run.transcript = program.transcript();
  return run;
}

TEST(FaultStuckLine, TheBreakKeyEndsAStuckJobAndItsCloseWithinASecond) {
  const struct {
    StuckLine kind;
    const char* name;
  } lines[] = {
      {StuckLine::pseudoTerminal, "a pseudo-terminal with its output stopped"},
      {StuckLine::rawTcp, "a socket:// peer that reads nothing"},
      {StuckLine::rfc2217, "an rfc2217:// server with Clear To Send off"},
      {StuckLine::rfc2217ViaSer2net, "rfc2217:// through ser2net to a pseudo-terminal with its output stopped"},
      {StuckLine::rawViaSer2net, "socket:// through ser2net to a pseudo-terminal with its output stopped"},
  };
  std::vector<std::future<BreakRun>> runs;
  for (const auto& line : lines) runs.push_back(std::async(std::launch::async, breakAStuckJob, line.kind));
  for (std::size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(lines[i].name);
    const BreakRun run = runs[i].get();
    EXPECT_TRUE(run.stuck) << "the line never stopped: " << lastOf(run.transcript);
    EXPECT_EQ(run.status, 0) << lastOf(run.transcript);
    EXPECT_NE(run.transcript.find("*Break*"), std::string::npos) << lastOf(run.transcript);
    // The break's wait and the close's drain together: a second each at most.
    EXPECT_LT(run.secondsAfterBreak, 3.0) << lastOf(run.transcript);
  }
}

}  // namespace
}  // namespace pagewerk::testing
