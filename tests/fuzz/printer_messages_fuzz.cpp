// The message monitor over random chunks of printer replies arriving at
// random moments: it never crashes, no call waits past its bound, and every
// received byte is shown once, in order, or dropped where the cut drops it
// (one of the two bytes after a closer).

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/files/channels.hpp"
#include "console/failure.hpp"
#include "console/session.hpp"
#include "printer/line/printer_line.hpp"
#include "printer/line/printer_line_opener.hpp"
#include "printer/line/printer_messages.hpp"
#include "support/fake_clock.hpp"

namespace {

using namespace pagewerk;

void check(bool condition) {
  if (!condition) std::abort();
}

struct Chunk {
  long long atMs;
  std::string bytes;
};

// Nothing is drawn and no key comes; the monitor only needs the model.
class QuietTerminal final : public Terminal {
 public:
  void present(const ScreenModel&) override {}
  std::optional<KeyEvent> readKey(std::optional<TimePoint>) override { return std::nullopt; }
  bool inputRedirected() const override { return true; }
  bool outputRedirected() const override { return true; }
};

// Every glyph the screen shows, in order (line ends and wraps left out).
class Glyphs final : public ScreenListener {
 public:
  void characterWritten(std::uint8_t code) override { text += static_cast<char>(code); }
  void lineEnded() override {}
  std::string text;
};

// A line that receives the chunks when the fake clock reaches them.
class ChunkLine final : public SerialPortFactory {
 public:
  ChunkLine(testing::FakeClock& clock, std::vector<Chunk> chunks) : clock_(clock), chunks_(std::move(chunks)) {}
  std::unique_ptr<SerialPort> openFirstSerialPort() override {
    buffers_.reset({true, true});
    return std::unique_ptr<SerialPort>(new Handle(*this));
  }
  LineBuffers& buffers() {
    while (next_ < chunks_.size() && chunks_[next_].atMs <= clock_.elapsedMs()) {
      buffers_.received(chunks_[next_++].bytes);
    }
    return buffers_;
  }
  void waitForChange(TimePoint deadline) { clock_.sleepUntil(deadline); }
  bool delivered() const { return next_ == chunks_.size(); }
  long long nextAtMs() const { return chunks_[next_].atMs; }

 private:
  // The channel owns its port; the line outlives it.
  struct Handle final : SerialPort {
    explicit Handle(ChunkLine& line) : line(line) {}
    LineBuffers& buffers() override { return line.buffers(); }
    std::size_t heldByDevice() override { return 0; }
    void sendingQueued() override {}
    void waitForChange(std::uint64_t, TimePoint deadline) override { line.waitForChange(deadline); }
    void close() override {}
    ChunkLine& line;
  };
  testing::FakeClock& clock_;
  std::vector<Chunk> chunks_;
  std::size_t next_ = 0;
  LineBuffers buffers_;
};

// Printable stand-ins, so that what the screen shows can be compared with
// what arrived; the marks' own characters make openers and closers common.
constexpr char alphabet[] = {'%', '%', '[', ']', '\r', '\n', 'a', 'b'};

std::vector<Chunk> chunksFrom(const std::uint8_t* data, std::size_t size, std::string& all) {
  std::vector<Chunk> chunks;
  long long atMs = 0;
  std::size_t i = 0;
  while (i + 2 <= size) {
    const std::size_t length = data[i] % 24;
    atMs += static_cast<long long>(data[i + 1]) * 40;  // up to about 10 s apart
    i += 2;
    std::string bytes;
    for (std::size_t k = 0; k < length && i < size; ++k, ++i) bytes += alphabet[data[i] % sizeof alphabet];
    all += bytes;
    chunks.push_back({atMs, bytes});
  }
  return chunks;
}

bool droppable(const std::string& received, std::size_t i) {
  const char byte = received[i];
  if (byte == '\r' || byte == '\n') return true;  // line ends are no glyphs
  return (i >= 3 && received.compare(i - 3, 3, "]%%") == 0) || (i >= 4 && received.compare(i - 4, 3, "]%%") == 0);
}

// Is `shown` (glyphs only) what `received` leaves after the monitor's cuts?
// Every byte missing from it must be one of the two after a "]%%". Which
// bytes went is not known, so every way of matching is tried (reach[j]: the
// first j shown glyphs can be matched so far).
bool shownOnceOrCut(const std::string& received, const std::string& shown) {
  std::vector<char> reach(shown.size() + 1, 0);
  reach[0] = 1;
  for (std::size_t i = 0; i < received.size(); ++i) {
    std::vector<char> next(shown.size() + 1, 0);
    const bool mayDrop = droppable(received, i);
    for (std::size_t j = 0; j <= shown.size(); ++j) {
      if (!reach[j]) continue;
      if (mayDrop) next[j] = 1;
      if (j < shown.size() && shown[j] == received[i]) next[j + 1] = 1;
    }
    reach.swap(next);
  }
  return reach[shown.size()] != 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string received;
  testing::FakeClock clock;
  ChunkLine line(clock, chunksFrom(data, size, received));
  QuietTerminal terminal;
  Session session(terminal, clock, Settings{});
  Glyphs glyphs;
  session.screen.setListener(&glyphs);
  PrinterLineOpener opener(session, line);
  session.devices = &opener;
  openChannel(session, printerDeviceString, printerChannel, printerRecordLength, ChannelMode::randomAccess);

  const auto bound = closerTotalPatience + lineEndPatience + 2 * monitorPollInterval;
  try {
    for (;;) {
      const TimePoint started = clock.now();
      showPrinterMessages(session);
      check(clock.now() - started <= bound);
      if (line.delivered() && atEnd(session, printerChannel)) break;
      if (!line.delivered() && atEnd(session, printerChannel)) {
        clock.sleepUntil(TimePoint{} + Milliseconds(line.nextAtMs()));
      }
    }
  } catch (const Failure& failure) {
    // More than 512 bytes waiting between two looks: the loss is reported.
    check(failure.number() == failure::bufferOverflow);
    return 0;
  }
  check(shownOnceOrCut(received, glyphs.text));
  closeChannel(session, {});
  return 0;
}
