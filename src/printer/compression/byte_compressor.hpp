#pragma once
// A compressor whose output a PostScript decode filter reads back: LZW as
// the LZWDecode filter defines it (level 2) or zlib's Flate (level 3).
//
// Whatever is written, the whole output's length is never a multiple of
// four. In ASCII85 its last group is then a short one, which its decoder can
// only hand on once it has read the end mark "~>"; so the compressed data's
// own end is seen after the end mark has been read, and the interpreter
// goes on reading PostScript right after it.

#include <memory>
#include <string>
#include <string_view>

namespace pagewerk {

enum class Compression { lzw, flate };

class ByteCompressor {
 public:
  virtual ~ByteCompressor() = default;
  // Appends what the bytes compress to so far; some may wait for more.
  virtual void write(std::string_view bytes, std::string& out) = 0;
  // Hands on everything written so far, so that the decoder can take it
  // all now (at a small cost in size).
  virtual void flush(std::string& out) = 0;
  // The end of the data. The compressor is not used again.
  virtual void finish(std::string& out) = 0;
};

std::unique_ptr<ByteCompressor> makeCompressor(Compression kind);

// "LZW" or "Flate", as the screen shows it; and the filter's PostScript name.
const char* compressionName(Compression kind);
const char* decodeFilterName(Compression kind);

}  // namespace pagewerk
