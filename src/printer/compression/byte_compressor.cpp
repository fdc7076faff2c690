/*
 * Picks the encoder and names for a compression kind; encoder and filter name must match for the
 * output to decode.
 */
#include "printer/compression/byte_compressor.hpp"

#include "printer/compression/flate_encoder.hpp"
#include "printer/compression/lzw_encoder.hpp"

namespace pagewerk {

std::unique_ptr<ByteCompressor> makeCompressor(Compression kind) {
  if (kind == Compression::flate) return std::make_unique<FlateEncoder>();
  // Any kind but flate gets LZW, as in both names below.
  return std::make_unique<LzwEncoder>();
}

const char* compressionName(Compression kind) { return kind == Compression::flate ? "Flate" : "LZW"; }

const char* decodeFilterName(Compression kind) { return kind == Compression::flate ? "/FlateDecode" : "/LZWDecode"; }

}  // namespace pagewerk
