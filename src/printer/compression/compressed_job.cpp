#include "printer/compression/compressed_job.hpp"

namespace pagewerk {

namespace {
// The source bytes after which an open block hands on everything it holds,
// so that the printer gets work while a slow source (a converter) is still
// writing, not only when the compressor's own buffers are full (zlib's hold
// about 100 KB of text). For Flate each flush starts a new block with its
// own code tables: on the README's page stream, flushing every 8 KB cost
// 0.8 % more bytes than once at the end, every 32 KB 0.1 %.
constexpr std::uint64_t flushEvery = 32 * 1024;

bool isBlank(char byte) { return byte == ' ' || byte == '\t' || byte == '\r' || byte == '\n' || byte == '\f'; }
}  // namespace

bool isLineControlCode(char byte) { return byte == 3 || byte == 4 || byte == 17 || byte == 19 || byte == 20; }

CompressedJob::CompressedJob(Compression kind, std::function<void(std::string_view)> send)
    : kind_(kind), send_(std::move(send)) {}

CompressedJob::~CompressedJob() = default;

void CompressedJob::write(std::string_view bytes) {
  sourceBytes_ += bytes.size();
  while (!bytes.empty()) {
    std::size_t run = 0;
    while (run < bytes.size() && !isLineControlCode(bytes[run])) ++run;
    writeRun(bytes.substr(0, run));
    if (run == bytes.size()) break;
    // A control code: the block so far ends, the code goes as it is.
    finish();
    send(bytes.substr(run, 1));
    bytes.remove_prefix(run + 1);
  }
}

void CompressedJob::writeRun(std::string_view run) {
  if (run.empty()) return;
  if (!compressor_) {
    std::size_t blanks = 0;
    while (blanks < run.size() && isBlank(run[blanks])) ++blanks;
    blanks_.append(run.substr(0, blanks));
    if (blanks == run.size()) return;
    openBlock();
    run.remove_prefix(blanks);
  }
  compressor_->write(run, compressed_);
  sinceFlush_ += run.size();
  if (sinceFlush_ >= flushEvery) {
    compressor_->flush(compressed_);
    sinceFlush_ = 0;
  }
  pass(compressed_);
}

void CompressedJob::openBlock() {
  compressor_ = makeCompressor(kind_);
  // The blanks before it belong to the job as much as anything; inside the
  // block they cost next to nothing.
  std::string header = "currentfile /ASCII85Decode filter ";
  header += decodeFilterName(kind_);
  header += " filter cvx exec\r";
  send(header);
  compressor_->write(blanks_, compressed_);
  sinceFlush_ = blanks_.size();
  blanks_.clear();
}

void CompressedJob::finish() {
  if (compressor_) {
    compressor_->finish(compressed_);
    pass(compressed_);
    compressor_.reset();
    encoded_.clear();
    text_.finish(encoded_);
    send(encoded_);
    encoded_.clear();
    sinceFlush_ = 0;
  }
  if (!blanks_.empty()) {
    send(blanks_);
    blanks_.clear();
  }
}

void CompressedJob::pass(std::string& compressed) {
  if (compressed.empty()) return;
  encoded_.clear();
  text_.write(compressed, encoded_);
  compressed.clear();
  send(encoded_);
}

void CompressedJob::send(std::string_view bytes) {
  if (bytes.empty()) return;
  lineBytes_ += bytes.size();
  send_(bytes);
}

}  // namespace pagewerk
