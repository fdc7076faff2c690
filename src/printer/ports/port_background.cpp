#include "printer/ports/port_background.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>

#include <cerrno>
#include <csignal>

#include "console/crash_signals.hpp"
#include "console/failure.hpp"

namespace pagewerk {

namespace {

// The thread's edge: what escapes the work is recorded for the program,
// whose waits then find the port gone and report it.
void runGuarded(LineBuffers& buffers, const std::function<void()>& work) {
  try {
    work();
  } catch (const Failure& failed) {
    buffers.markBackgroundFailed(failed.number());
  } catch (...) {
    buffers.markBackgroundFailed(failure::outOfMemory);
  }
}

}  // namespace

void PortBackground::start(LineBuffers& buffers, std::function<void()> work) {
  int pipeEnds[2];
  if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) raiseFailure(failure::tooManyFiles);
  wakeRead_.reset(pipeEnds[0]);
  wakeWrite_.reset(pipeEnds[1]);
  // The background must never take the signals the main thread handles
  // (terminal resize, SIGINT and friends), so it starts with all blocked.
  // The crash signals stay open: a fault on this thread must still reach
  // the handler that gives the terminal back (a blocked SIGSEGV simply kills).
  sigset_t all, previous;
  sigfillset(&all);
  for (int crash : crashSignals) sigdelset(&all, crash);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  try {
    thread_ = std::thread([&buffers, work = std::move(work)] { runGuarded(buffers, work); });
  } catch (...) {
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    raiseFailure(failure::outOfMemory);
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

void PortBackground::stop() {
  if (thread_.joinable()) {
    stopping_.store(true);
    wake();
    thread_.join();
  }
  wakeRead_.reset();
  wakeWrite_.reset();
}

void PortBackground::wake() {
  if (wakeWrite_.get() < 0) return;
  const char token = 1;
  // A full pipe already holds a wake-up; nothing more is needed.
  [[maybe_unused]] auto ignored = ::write(wakeWrite_.get(), &token, 1);
}

void PortBackground::takeWakeups() {
  char drained[64];
  while (::read(wakeRead_.get(), drained, sizeof drained) > 0) {
  }
}

short PortBackground::waitFor(int fd, short events) {
  for (;;) {
    pollfd watched[2] = {{wakeFd(), POLLIN, 0}, {fd, events, 0}};
    if (::poll(watched, 2, -1) < 0 && errno != EINTR) return 0;
    if (watched[0].revents & POLLIN) takeWakeups();
    if (stopping()) return 0;
    if (watched[1].revents) return watched[1].revents;
  }
}

void PortBackground::waitForChange(LineBuffers& buffers, std::uint64_t seen, TimePoint deadline) {
  const auto slice = std::chrono::steady_clock::now() + waitSlice;
  buffers.waitForChange(seen, deadline < slice ? deadline : slice);
}

}  // namespace pagewerk
