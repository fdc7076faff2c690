#pragma once
// LZW as PostScript's LZWDecode filter reads it with its default
// EarlyChange 1: codes of 9 to 12 bits, most significant bit first; 256
// clears the table, 257 ends the data, new entries from 258; the code width
// grows one code early, and the table is cleared before it would need 13
// bits. The data begins with a clear code.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "printer/compression/byte_compressor.hpp"

namespace pagewerk {

class LzwEncoder final : public ByteCompressor {
 public:
  LzwEncoder();
  void write(std::string_view bytes, std::string& out) override;
  // LZW hands every code on as it goes; only the last bits of a byte wait.
  void flush(std::string& out) override { (void)out; }
  void finish(std::string& out) override;

 private:
  void putCode(int code, std::string& out);
  // After every code but the end: the entry the decoder adds, the width
  // that follows, and a clear when the table is full.
  void countEntry(std::string& out);
  void clearTable();
  int find(int prefix, unsigned char byte) const;
  void insert(int prefix, unsigned char byte, int code);

  std::vector<std::int32_t> keys_;   // prefix << 8 | byte, or -1 for a free slot
  std::vector<std::int16_t> codes_;
  int nextCode_ = 0;
  int width_ = 9;
  bool started_ = false;  // the opening clear code is out
  int current_ = -1;  // the code of the string matched so far, -1 for none
  std::uint32_t bits_ = 0;
  int bitCount_ = 0;  // bits waiting in bits_, fewer than 8 between codes
  std::uint64_t written_ = 0;  // bytes put out
};

}  // namespace pagewerk
