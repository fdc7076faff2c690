#pragma once
// Flate as PostScript's FlateDecode filter reads it: a zlib stream (RFC
// 1950) of deflate data, made by zlib itself.

#include <zlib.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "printer/compression/byte_compressor.hpp"

namespace pagewerk {

class FlateEncoder final : public ByteCompressor {
 public:
  FlateEncoder();
  ~FlateEncoder() override;
  FlateEncoder(const FlateEncoder&) = delete;
  FlateEncoder& operator=(const FlateEncoder&) = delete;

  void write(std::string_view bytes, std::string& out) override;
  void flush(std::string& out) override;
  void finish(std::string& out) override;

 private:
  // Runs deflate over the bytes with the flush given, appending to out.
  void run(z_stream& stream, std::string_view bytes, int flush, std::string& out);

  z_stream stream_{};
  std::uint64_t written_ = 0;
  // The last call was a flush with nothing written after it: zlib makes no
  // second block of the same kind then.
  int lastFlush_ = Z_NO_FLUSH;
};

}  // namespace pagewerk
