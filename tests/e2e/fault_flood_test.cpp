// A printer line that floods: the far end writes without pause, zeros or
// bytes 255 (which a Telnet line doubles), on every kind of line, ser2net's
// RFC 2217 accepter in front of a pseudo-terminal among them. The program
// holds no more than its 512-byte receive buffer of it: its memory stays
// small however much comes, the break key and SIGTERM end it at once while
// the flood runs, and a job meets "Communication-buffer overflow", the
// answer the serial line gives a flood.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "e2e/fault_runs.hpp"
#include "support/loopback_peer.hpp"
#include "support/ser2net_process.hpp"
#include "support/test_pty.hpp"

namespace pagewerk::testing {
namespace {

using namespace std::chrono_literals;

enum class FloodLine { pseudoTerminal, rfc2217ViaSer2net, rawViaSer2net, rawStraight };

// The far end: a thread that writes blocks of one byte value as fast as the
// line takes them, into a pseudo-terminal's master (the program, or ser2net
// in front of it, opens the slave) or into a loopback connection, and
// counts what it wrote.
class FloodingPrinter {
 public:
  FloodingPrinter(const std::filesystem::path& dir, FloodLine line, char value) : block_(65536, value) {
    if (line == FloodLine::rawStraight) {
      peer_ = std::make_unique<LoopbackPeer>();
      com1_ = "socket://127.0.0.1:" + std::to_string(peer_->port());
      writer_ = std::thread([this] { floodConnection(); });
      return;
    }
    pty_ = std::make_unique<TestPty>(TestPty::Slave::openedByName);
    ::fcntl(pty_->master(), F_SETFL, ::fcntl(pty_->master(), F_GETFL) | O_NONBLOCK);
    if (line == FloodLine::pseudoTerminal) {
      com1_ = pty_->slavePath();
    } else {
      server_ = std::make_unique<Ser2netProcess>(dir, pty_->slavePath());
      com1_ = line == FloodLine::rfc2217ViaSer2net ? server_->rfc2217Url() : server_->rawUrl();
    }
    writer_ = std::thread([this] { floodPseudoTerminal(); });
  }
  ~FloodingPrinter() {
    stop_ = true;
    if (peer_) peer_->hangUp(true);
    if (writer_.joinable()) writer_.join();
  }
  FloodingPrinter(const FloodingPrinter&) = delete;
  FloodingPrinter& operator=(const FloodingPrinter&) = delete;

  const std::string& com1() const { return com1_; }
  std::uint64_t written() const { return written_; }

 private:
  void floodPseudoTerminal() {
    char sink[4096];
    while (!stop_) {
      pollfd ready{pty_->master(), POLLIN | POLLOUT, 0};
      if (::poll(&ready, 1, 50) <= 0) continue;
      // What the program sends is taken and dropped, so that its side of
      // the line never stands still.
      while (::read(pty_->master(), sink, sizeof sink) > 0) {
      }
      const ssize_t put = ::write(pty_->master(), block_.data(), block_.size());
      if (put > 0) written_ += static_cast<std::uint64_t>(put);
      // Nobody on the slave yet (or any more): the master reports a hang-up.
      if ((ready.revents & POLLHUP) != 0) std::this_thread::sleep_for(10ms);
    }
  }
  void floodConnection() {
    if (!peer_->accept(20s)) return;
    try {
      while (!stop_) {
        peer_->send(block_);
        written_ += block_.size();
      }
    } catch (const std::exception&) {
      // The program has closed the connection.
    }
  }

  std::string block_;
  std::unique_ptr<TestPty> pty_;
  std::unique_ptr<Ser2netProcess> server_;
  std::unique_ptr<LoopbackPeer> peer_;
  std::string com1_;
  std::thread writer_;
  std::atomic<bool> stop_{false};
  std::atomic<std::uint64_t> written_{0};
};

// The largest resident size the process has had, from /proc (VmHWM).
long peakResidentKilobytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string word;
  while (status >> word) {
    if (word == "VmHWM:") {
      long kilobytes = -1;
      status >> kilobytes;
      return kilobytes;
    }
  }
  return -1;
}

// What "small" is. Under AddressSanitizer the freed read blocks wait in its
// quarantine (up to 256 MB) and its shadow memory comes on top, so the bound
// there is the quarantine's and more: still far below the gigabyte two
// seconds of flood piled up when the network port kept what it read.
#if defined(__SANITIZE_ADDRESS__)
constexpr long residentBoundKilobytes = 512 * 1024;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr long residentBoundKilobytes = 512 * 1024;
#else
constexpr long residentBoundKilobytes = 64 * 1024;
#endif
#else
constexpr long residentBoundKilobytes = 64 * 1024;
#endif

enum class Ending { breakKey, sigterm, job };

struct FloodRun {
  bool atTheQuestion = false;
  std::uint64_t floodedBytes = 0;  // while the program sat at the style question
  double floodSeconds = 0;         // how long it sat there
  long peakKilobytes = -1;
  std::optional<int> status;
  double secondsToEnd = 0;
  std::string transcript;
};

// A text job up to the style question, two seconds of flood there, then the
// ending: the break key, SIGTERM, or the style chosen and the job sent.
FloodRun floodWhileAsking(FloodLine line, char value, Ending ending) {
  TempDir dir;
  dir.write("job.txt", std::string(200, 'x') + "\r\n");
  FloodingPrinter printer(dir.path(), line, value);
  RunningProgram program(dir.path(), printer.com1());
  program.type("2\rJOB.TXT\r");
  FloodRun run;
  run.atTheQuestion = program.waitForText("Select printing option", 20s);
  // Two seconds at least, and until the flood has brought more than the
  // check below asks for: on a machine busy with other tests a peer may
  // write more slowly, and then takes longer to bring as much.
  const std::uint64_t before = printer.written();
  const auto floodStart = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(2s);
  while (printer.written() - before <= (4u << 20) && std::chrono::steady_clock::now() - floodStart < 10s) {
    std::this_thread::sleep_for(100ms);
  }
  run.floodedBytes = printer.written() - before;
  run.floodSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - floodStart).count();
  run.peakKilobytes = peakResidentKilobytes(program.pid());
  const auto asked = std::chrono::steady_clock::now();
  switch (ending) {
    case Ending::breakKey: program.type("\x03"); break;
    case Ending::sigterm: program.signal(SIGTERM); break;
    case Ending::job: program.type("1\r"); break;
  }
  run.status = program.waitForExit(20s);
  run.secondsToEnd = std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count();
  // The whole run's, the job's part included.
  run.peakKilobytes = std::max(run.peakKilobytes, program.peakKilobytes());
  run.transcript = program.transcript();
  return run;
}

TEST(FaultFlood, AFloodingLineHoldsItsBufferAndTheProgramEndsWhenAsked) {
  const struct {
    FloodLine line;
    char value;
    const char* name;
  } lines[] = {
      {FloodLine::pseudoTerminal, '\0', "zeros into a pseudo-terminal"},
      {FloodLine::rfc2217ViaSer2net, '\xFF', "bytes 255 through ser2net's rfc2217:// accepter"},
      {FloodLine::rfc2217ViaSer2net, '\0', "zeros through ser2net's rfc2217:// accepter"},
      {FloodLine::rawViaSer2net, '\0', "zeros through ser2net's socket:// accepter"},
      {FloodLine::rawStraight, '\0', "zeros from a socket:// peer"},
  };
  const struct {
    Ending ending;
    const char* name;
  } endings[] = {{Ending::breakKey, "Ctrl-C"}, {Ending::sigterm, "SIGTERM"}, {Ending::job, "the job"}};
  // One kind of line at a time, its three endings side by side: fifteen
  // floods at once, beside the other tests, starved the peers and the
  // program alike under the sanitizers.
  for (const auto& l : lines) {
    std::vector<std::future<FloodRun>> runs;
    for (const auto& e : endings) runs.push_back(std::async(std::launch::async, floodWhileAsking, l.line, l.value, e.ending));
    std::size_t next = 0;
    for (const auto& e : endings) {
      SCOPED_TRACE(std::string(l.name) + ", ended by " + e.name);
      const FloodRun run = runs[next++].get();
      // The figures the README's table of what has been tried gives.
      std::printf("%s, ended by %s: %.1f MB flooded in %.1f s, peak RSS %ld KB, ended %.2f s after\n", l.name, e.name,
                  static_cast<double>(run.floodedBytes) / 1e6, run.floodSeconds, run.peakKilobytes, run.secondsToEnd);
      ASSERT_TRUE(run.atTheQuestion) << lastOf(run.transcript);
      // A flood indeed: more than 4 MiB went on while the program sat at
      // the question.
      EXPECT_GT(run.floodedBytes, 4u << 20);
      EXPECT_GT(run.peakKilobytes, 0);
      EXPECT_LT(run.peakKilobytes, residentBoundKilobytes) << "the flood piled up in memory";
      EXPECT_EQ(run.status, 0) << lastOf(run.transcript);
      if (e.ending == Ending::job) {
        EXPECT_NE(run.transcript.find("Communication-buffer overflow in line 0 of module PAGEWERK"), std::string::npos)
            << lastOf(run.transcript);
        EXPECT_LT(run.secondsToEnd, 10.0) << lastOf(run.transcript);
      } else {
        EXPECT_LT(run.secondsToEnd, 2.0) << lastOf(run.transcript);
      }
    }
  }
}

}  // namespace
}  // namespace pagewerk::testing
