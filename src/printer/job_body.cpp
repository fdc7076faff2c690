/*
 * Settles whether a job's body is compressed, then carries it to the printer channel.
 * CompressionChoice works in two steps: its constructor may send the level query, and settle later
 * turns the setting or the printer's answer into a compression or none. JobBody takes that result:
 * without one, bytes go straight to the channel; with one, they pass through a CompressedJob whose
 * callback writes to the same channel.
 */
#include "printer/job_body.hpp"

#include <string>

#include "console/files/channels.hpp"
#include "console/session.hpp"
#include "printer/compression/compressed_job.hpp"
#include "printer/line/language_level.hpp"
#include "printer/line/printer_commands.hpp"
#include "printer/line/printer_line.hpp"
#include "printer/line/printer_messages.hpp"
#include "printer/operation_reporter.hpp"

namespace pagewerk {

namespace {

// Hands every message on and keeps the level when one is the answer.
class LevelWatch final : public MessageReceiver {
 public:
  explicit LevelWatch(OperationReporter& reporter) : reporter_(reporter) {}
  void messageReceived(std::string_view message) override {
    reporter_.messageReceived(message);
    // The first level found stays; later messages still reach the reporter but cannot change it.
    if (!level) level = languageLevelIn(message);
  }
  std::optional<int> level;

 private:
  OperationReporter& reporter_;
};

constexpr int flateLevel = 3;
constexpr int lzwLevel = 2;

}  // namespace

CompressionChoice::CompressionChoice(Session& session, OperationReporter& reporter, LineCompression jobDefault)
    : chosen_(session.settings.lineCompression.value_or(jobDefault)) {
  if (chosen_ != LineCompression::automatic) return;
  known_ = knownLanguageLevel(session);
  if (known_) return;
  putText(session, printerChannel, languageLevelQuery());
  putText(session, printerChannel, std::string(1, endOfJobByte));
  reporter.languageLevelAsked();
  // The patience counts from here, so time spent between construction and settle is part of it.
  asked_ = session.clock.now();
}

namespace {
std::optional<Compression> compressionAt(std::optional<int> level) {
  // No answer and level 1 end alike, without compression.
  if (!level || *level < lzwLevel) return std::nullopt;
  return *level >= flateLevel ? Compression::flate : Compression::lzw;
}
}  // namespace

std::optional<Compression> CompressionChoice::settle(Session& session, OperationReporter& reporter) {
  switch (chosen_) {
    case LineCompression::off:
      return std::nullopt;
    case LineCompression::lzw:
      return Compression::lzw;
    case LineCompression::flate:
      return Compression::flate;
    case LineCompression::automatic:
      break;
  }
  // Must come before the wait: with a known level no query went out and asked_ was never set.
  if (known_) return compressionAt(known_);
  LevelWatch watch(reporter);
  const TimePoint deadline = asked_ + languageLevelPatience;
  for (;;) {
    watchPrinterMessages(session, watch);
    // Tested after the messages are read, so an answer that came during long pauses is still found
    // when the deadline has already passed.
    if (watch.level || session.clock.now() >= deadline) break;
    session.keyboard.pollForBreak();
    // Cut to the deadline, so that the last sleep does not overrun it.
    session.clock.sleepUntil(std::min(session.clock.now() + monitorPollInterval, deadline));
  }
  // No answer is not kept: the next job asks again.
  if (watch.level) keepLanguageLevel(session, *watch.level);
  return compressionAt(watch.level);
}

JobBody::JobBody(Session& session, OperationReporter& reporter, std::optional<Compression> compression)
    : session_(session), reporter_(reporter) {
  if (!compression) return;
  // The callback holds the session by reference, so the session must outlive this body.
  job_ = std::make_unique<CompressedJob>(
      *compression, [&session](std::string_view bytes) { putText(session, printerChannel, bytes); });
  report();
}

JobBody::~JobBody() = default;

void JobBody::write(std::string_view bytes) {
  if (!job_) {
    putText(session_, printerChannel, bytes);
    return;
  }
  job_->write(bytes);
  report();
}

void JobBody::finish() {
  if (!job_) return;
  job_->finish();
  report();
}

// Told again only when the share shown changes.
void JobBody::report() {
  const std::uint64_t source = job_->sourceBytes();
  // Rounded down: 1500 line bytes for 4000 source bytes give 37. Before the first byte there is no
  // share to divide, so the constructor's call reports the compression alone and stores 0.
  const int percent = source == 0 ? 0 : static_cast<int>(job_->lineBytes() * 100 / source);
  if (percent == shownPercent_) return;
  shownPercent_ = percent;
  reporter_.compressedSoFar(compressionName(job_->kind()), source == 0 ? std::nullopt : std::optional<int>(percent));
}

}  // namespace pagewerk
