#pragma once
// LZW as PostScript's LZWDecode filter reads it with its default
// EarlyChange 1: codes of 9 to 12 bits, most significant bit first; 256
// clears the table, 257 ends the data, new entries from 258; the code width
// grows one code early, and the table is cleared before it would need 13
// bits. The data begins with a clear code.
//
// Where the input is cut into the table's strings is the encoder's own
// choice: the decoder adds an entry for every code it reads, whatever the
// code is. Instead of always the longest string the table holds, the
// encoder takes the one whose end lets the next string reach furthest
// (flexible parsing), which on text saves several per cent. To choose it
// needs a little of the input ahead, held back until it comes.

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
  // Hands on every code but the string still being matched at the end of
  // the input so far (and the last bits of a byte).
  void flush(std::string& out) override;
  void finish(std::string& out) override;

 private:
  void putCode(int code, std::string& out);
  // After every code but the end: the entry the decoder adds, the width
  // that follows, and a clear when the table is full.
  void countEntry(std::string& out);
  void clearTable();
  int find(int prefix, unsigned char byte) const;
  void insert(int prefix, unsigned char byte, int code);
  // How the input held back is cut. Ahead: a string may still grow with
  // the input to come, so a choice that depends on it waits; otherwise
  // the input so far is all there is to look at (and, at the end, all
  // there will be).
  enum class Cutting { waitingForMore, flushing, ending };
  void cut(Cutting cutting, std::string& out);
  // The longest string of the table at held_[from], at most limit bytes:
  // its length, its code in codes (for each length up to it), and whether
  // it met the end of the input held before it could stop by itself.
  struct Match {
    std::size_t length = 0;
    bool open = false;
  };
  Match longest(std::size_t from, std::size_t limit, std::vector<int>* codes) const;

  std::vector<std::int32_t> keys_;   // prefix << 8 | byte, or -1 for a free slot
  std::vector<std::int16_t> codes_;
  int nextCode_ = 0;
  int width_ = 9;
  bool started_ = false;  // the opening clear code is out
  std::string held_;  // input not yet coded, from heldFrom_
  std::size_t heldFrom_ = 0;
  std::vector<int> prefixCodes_;  // scratch: codes of the strings at one place
  std::uint32_t bits_ = 0;
  int bitCount_ = 0;  // bits waiting in bits_, fewer than 8 between codes
  std::uint64_t written_ = 0;  // bytes put out
};

}  // namespace pagewerk
