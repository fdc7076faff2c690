#include "printer/compression/flate_encoder.hpp"

#include <new>

namespace pagewerk {

namespace {
constexpr int windowBits = 15;  // with the zlib header and check
constexpr int memoryLevel = 9;
constexpr std::size_t outputStep = 16 * 1024;

// A copy of the stream finished aside, to learn the length the end brings.
std::string finishedCopy(z_stream& stream) {
  z_stream copy{};
  if (deflateCopy(&copy, &stream) != Z_OK) throw std::bad_alloc();
  std::string tail;
  int result = Z_OK;
  while (result != Z_STREAM_END) {
    char buffer[64];
    copy.next_out = reinterpret_cast<Bytef*>(buffer);
    copy.avail_out = sizeof buffer;
    result = deflate(&copy, Z_FINISH);
    tail.append(buffer, sizeof buffer - copy.avail_out);
    if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) break;
  }
  deflateEnd(&copy);
  return tail;
}
}  // namespace

FlateEncoder::FlateEncoder() {
  // The best compression zlib has: the line costs far more than the time.
  if (deflateInit2(&stream_, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, memoryLevel, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::bad_alloc();
  }
}

FlateEncoder::~FlateEncoder() { deflateEnd(&stream_); }

void FlateEncoder::run(z_stream& stream, std::string_view bytes, int flush, std::string& out) {
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  for (;;) {
    const std::size_t before = out.size();
    out.resize(before + outputStep);
    stream.next_out = reinterpret_cast<Bytef*>(out.data() + before);
    stream.avail_out = static_cast<uInt>(outputStep);
    const int result = deflate(&stream, flush);
    const std::size_t produced = outputStep - stream.avail_out;
    out.resize(before + produced);
    written_ += produced;
    if (result == Z_STREAM_ERROR) throw std::bad_alloc();
    // All taken and nothing more to give: deflate left room over.
    if (stream.avail_in == 0 && stream.avail_out != 0) break;
    if (result == Z_STREAM_END || result == Z_BUF_ERROR) break;
  }
}

void FlateEncoder::write(std::string_view bytes, std::string& out) {
  if (bytes.empty()) return;
  run(stream_, bytes, Z_NO_FLUSH, out);
  lastFlush_ = Z_NO_FLUSH;
}

void FlateEncoder::flush(std::string& out) {
  if (lastFlush_ != Z_NO_FLUSH) return;
  run(stream_, {}, Z_SYNC_FLUSH, out);
  lastFlush_ = Z_SYNC_FLUSH;
}

// An empty block before the end moves it by at least a byte; there are two
// kinds (the sync flush's and the full flush's), enough to leave a length
// that is not a multiple of four.
void FlateEncoder::finish(std::string& out) {
  for (const int moving : {Z_SYNC_FLUSH, Z_FULL_FLUSH}) {
    if ((written_ + finishedCopy(stream_).size()) % 4 != 0) break;
    if (lastFlush_ == moving) continue;
    run(stream_, {}, moving, out);
    lastFlush_ = moving;
  }
  run(stream_, {}, Z_FINISH, out);
}

}  // namespace pagewerk
