#include "printer/ports/line_buffers.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace pagewerk {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Each change a waiter must hear of, from a line with one byte queued and
// one received.
struct LineChange {
  const char* name;
  std::function<void(LineBuffers&)> make;
};

const LineChange lineChanges[] = {
    {"the queue dropped", [](LineBuffers& b) { b.dropQueued(); }},
    {"a byte taken", [](LineBuffers& b) { b.consumeQueued(1); }},
    {"bytes received", [](LineBuffers& b) { b.received("y"); }},
    {"modem lines", [](LineBuffers& b) { b.setModemLines({false, true}); }},
    {"the device gone", [](LineBuffers& b) { b.markVanished(); }},
    {"the connection lost", [](LineBuffers& b) { b.markConnectionLost(); }},
    {"a fresh open", [](LineBuffers& b) { b.reset({true, true}); }},
};

void prepare(LineBuffers& buffers) {
  buffers.reset({true, true});
  ASSERT_TRUE(buffers.queueByte('x', 0));
  buffers.received("x");
}

// The waits below would run 5 s if the change went unheard; the bound of
// 2 s only tells a wake-up from the wait's own end.
TEST(LineBuffers, AChangeBeforeTheWaitEndsItAtOnce) {
  for (const LineChange& change : lineChanges) {
    SCOPED_TRACE(change.name);
    LineBuffers buffers;
    prepare(buffers);
    const std::uint64_t seen = buffers.changeCount();
    // The background changes the line after the waiter looked, before it waits.
    change.make(buffers);
    const auto started = Clock::now();
    buffers.waitForChange(seen, started + 5s);
    EXPECT_LT(Clock::now() - started, 2s);
  }
}

TEST(LineBuffers, EveryChangeWakesAWaiter) {
  for (const LineChange& change : lineChanges) {
    SCOPED_TRACE(change.name);
    LineBuffers buffers;
    prepare(buffers);
    const std::uint64_t seen = buffers.changeCount();
    const auto started = Clock::now();
    std::thread waiter([&] { buffers.waitForChange(seen, started + 5s); });
    std::this_thread::sleep_for(20ms);
    change.make(buffers);
    waiter.join();
    EXPECT_LT(Clock::now() - started, 2s);
  }
}

TEST(LineBuffers, NoChangeLetsTheWaitRunToItsEnd) {
  LineBuffers buffers;
  prepare(buffers);
  const auto started = Clock::now();
  buffers.waitForChange(buffers.changeCount(), started + 100ms);
  EXPECT_GE(Clock::now() - started, 100ms);
}

}  // namespace
}  // namespace pagewerk
