#include "console/terminal/stream_terminal.hpp"

#include <limits.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "console/cp437.hpp"

namespace pagewerk {

namespace {
constexpr std::size_t flushThreshold = 4096;
}  // namespace

StreamTerminal::StreamTerminal(StreamEnds ends, std::unique_ptr<SignalWatch> signals)
    : ends_(ends), signals_(std::move(signals)) {}

StreamTerminal::~StreamTerminal() { flush(); }

void StreamTerminal::characterWritten(std::uint8_t code) {
  unwritten_ += cp437ToUtf8(code);
  if (unwritten_.size() >= flushThreshold) flush();
}

void StreamTerminal::lineEnded() {
  unwritten_ += '\n';
  if (unwritten_.size() >= flushThreshold) flush();
}

// A reader that holds its end open and never reads must not keep the program
// from noticing a signal: each piece waits for room together with the wake-up
// pipe, and what a signal finds still waiting for room is dropped. A piece
// of at most PIPE_BUF bytes fits a pipe that has room; on other outputs the
// watch takes the descriptor away from a write that blocks all the same.
void StreamTerminal::flush() {
  constexpr std::size_t piece = PIPE_BUF;
  std::size_t done = 0;
  while (done < unwritten_.size() && !abandoned()) {
    pollfd watched[2] = {{ends_.output, POLLOUT, 0}, {signals_ ? signals_->wakeFd() : -1, POLLIN, 0}};
    if (poll(watched, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (watched[0].revents == 0) break;  // only the signal: nobody is taking the bytes
    if (signals_) signals_->writing(ends_.output);
    const ssize_t written = write(ends_.output, unwritten_.data() + done, std::min(piece, unwritten_.size() - done));
    const int error = errno;
    if (signals_) signals_->writingDone();
    if (written < 0 && error == EINTR) continue;
    if (written <= 0) break;  // the reader has gone; there is no one left to tell
    done += static_cast<std::size_t>(written);
  }
  unwritten_.clear();
}

bool StreamTerminal::abandoned() const { return signals_ && signals_->outputAbandoned(); }

// The characters went out as they were written; presenting only makes sure
// they are not held back while the program waits or works on.
void StreamTerminal::present(const ScreenModel&) { flush(); }

bool StreamTerminal::fill(std::optional<TimePoint> deadline) {
  pollfd watched[2] = {{ends_.input, POLLIN, 0}, {signals_ ? signals_->wakeFd() : -1, POLLIN, 0}};
  const int ready = poll(watched, 2, pollTimeoutUntil(deadline));
  if (ready < 0) return errno == EINTR;
  if (ready == 0) return false;
  if (watched[0].revents == 0) return true;  // woken by a signal
  unsigned char buffer[4096];
  const ssize_t got = read(ends_.input, buffer, sizeof buffer);
  if (got < 0 && (errno == EINTR || errno == EAGAIN)) return true;
  if (got <= 0) {
    inputEnded_ = true;
    return true;
  }
  for (ssize_t i = 0; i < got; ++i) {
    if (auto key = decoder_.feed(buffer[i])) pending_.push_back(*key);
  }
  return true;
}

std::optional<KeyEvent> StreamTerminal::readKey(std::optional<TimePoint> deadline) {
  flush();
  for (;;) {
    if (!pending_.empty()) {
      const KeyEvent key = pending_.front();
      pending_.pop_front();
      return key;
    }
    if (inputEnded_) return KeyEvent::special(KeyCode::endOfInput);
    if (terminationRequested()) return std::nullopt;
    if (!fill(deadline)) return std::nullopt;
  }
}

}  // namespace pagewerk
