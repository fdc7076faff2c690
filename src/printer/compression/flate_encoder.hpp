#pragma once
// Flate as PostScript's FlateDecode filter reads it: a zlib stream (RFC
// 1950) of deflate data. The deflate data is Zopfli's, which searches far
// harder than zlib's deflate for the shortest coding (4.5 % fewer bytes on
// the README's page stream than zlib at its best level): on a serial line
// every byte costs a millisecond, the search about 5 microseconds. Zopfli
// works on whole pieces; the input is gathered into pieces (up to a flush,
// or 64 KB), each coded with the 32 KB before it as its window, so that the
// stream is one deflate stream with as long a reach back as zlib's.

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
  // Codes the input gathered so far and ends on a whole byte with an empty
  // stored block, as zlib's sync flush does.
  void flush(std::string& out) override;
  void finish(std::string& out) override;

 private:
  // Codes held_ past the window as blocks that are not the last.
  void codeHeld(std::string& out);
  void putBits(unsigned bits, int count);
  // The bytes made that are whole, to out; the last one may still be filling.
  void handOn(std::string& out);

  std::string held_;  // the window (up to 32 KB already coded), then the input to code
  std::size_t windowSize_ = 0;
  std::uint32_t adler_ = 1;
  // Zopfli's output: a byte array it grows itself, and the bits used in its
  // last byte (0: that byte is full).
  unsigned char* made_ = nullptr;
  std::size_t madeSize_ = 0;
  unsigned char bitInByte_ = 0;
  std::uint64_t written_ = 0;  // bytes handed on
};

}  // namespace pagewerk
