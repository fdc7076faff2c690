#include "printer/ports/port_background.hpp"

#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>

#include "console/failure.hpp"
#include "printer/line/printer_line.hpp"
#include "support/failure_of.hpp"
#include "support/test_session.hpp"

namespace pagewerk {
namespace {

using namespace std::chrono_literals;
using testing::failureOf;

// Waits (at most 5 s) until the background has recorded its end.
void awaitLoss(LineBuffers& buffers) {
  const auto giveUp = std::chrono::steady_clock::now() + 5s;
  while (!buffers.connectionLost() && std::chrono::steady_clock::now() < giveUp) {
    buffers.waitForChange(buffers.changeCount(), std::chrono::steady_clock::now() + 50ms);
  }
}

struct ThreadEnding {
  const char* name;
  void (*body)();
  std::int16_t reported;
};

const ThreadEnding threadEndings[] = {
    {"out of memory", [] { throw std::bad_alloc(); }, failure::outOfMemory},
    {"a string that cannot grow", [] { throw std::length_error("basic_string::_M_create"); }, failure::outOfMemory},
    {"a numbered failure", [] { raiseFailure(failure::tooManyFiles); }, failure::tooManyFiles},
};

TEST(PortBackground, AnExceptionOnTheThreadMarksThePortGoneInsteadOfEndingTheProgram) {
  for (const ThreadEnding& ending : threadEndings) {
    SCOPED_TRACE(ending.name);
    LineBuffers buffers;
    buffers.reset(ModemLines{true, true});
    PortBackground background;
    background.start(buffers, ending.body);
    awaitLoss(buffers);
    EXPECT_TRUE(buffers.connectionLost());
    EXPECT_TRUE(buffers.vanished());
    EXPECT_FALSE(buffers.modemLines().dataSetReady);
    EXPECT_EQ(buffers.backgroundFailure(), ending.reported);
    // An open still waiting for the device ends with the same number.
    EXPECT_EQ(buffers.openFailure(), ending.reported);
    background.stop();
  }
}

TEST(PortBackground, AThreadThatEndsWellRecordsNoFailure) {
  LineBuffers buffers;
  buffers.reset(ModemLines{true, true});
  PortBackground background;
  background.start(buffers, [] {});
  background.stop();
  EXPECT_FALSE(buffers.connectionLost());
  EXPECT_EQ(buffers.backgroundFailure(), 0);
}

// A port whose background runs out of memory as soon as it is given bytes
// to send, the way a network exchange or a termios run would.
class FailingPort final : public SerialPort {
 public:
  FailingPort() {
    buffers_.reset(ModemLines{true, true});
    background_.start(buffers_, [this] {
      pollfd woken{background_.wakeFd(), POLLIN, 0};
      while (::poll(&woken, 1, -1) < 0) {
      }
      if (!background_.stopping()) throw std::bad_alloc();
    });
  }
  ~FailingPort() override { close(); }
  LineBuffers& buffers() override { return buffers_; }
  std::size_t heldByDevice() override { return 0; }
  void sendingQueued() override { background_.wake(); }
  void waitForChange(std::uint64_t seen, TimePoint deadline) override {
    PortBackground::waitForChange(buffers_, seen, deadline);
  }
  void close() override { background_.stop(); }

 private:
  LineBuffers buffers_;
  PortBackground background_;
};

TEST(PortBackground, TheProgramReportsTheThreadsFailureAsOutOfMemory) {
  testing::TestSession t;
  PrinterLine line(*t, std::make_unique<FailingPort>());
  // More than the transmit buffer holds: the send waits, and finds the port gone.
  EXPECT_EQ(failureOf([&] { line.write(std::string(LineBuffers::capacity + 1, 'x')); }), failure::outOfMemory);
  line.close();
}

}  // namespace
}  // namespace pagewerk
