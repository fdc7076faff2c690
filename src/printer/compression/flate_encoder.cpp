#include "printer/compression/flate_encoder.hpp"

#include <zlib.h>
#include <zopfli/deflate.h>
#include <zopfli/zopfli.h>

#include <algorithm>
#include <cstdlib>
#include <new>

namespace pagewerk {

namespace {
constexpr std::size_t window = 32 * 1024;  // deflate's reach back
// A piece is coded when this much has come; a writer that flushes more
// often (a compressed job, every 32 KB) sets the pieces itself.
constexpr std::size_t piece = 64 * 1024;
// Deflate, a 32 KB window; the best level; a check that makes the two bytes
// a multiple of 31 (RFC 1950).
constexpr unsigned char zlibHeader[] = {0x78, 0xDA};
constexpr int dynamicBlock = 2;
// Zopfli's rounds of search over a piece; a short piece (a flush soon after
// the last) gets one round, since it has little to gain and each round also
// goes over the window again.
constexpr int wholePieceRounds = 15;
constexpr std::size_t shortPiece = 4 * 1024;
}  // namespace

FlateEncoder::FlateEncoder() = default;

FlateEncoder::~FlateEncoder() { std::free(made_); }

void FlateEncoder::write(std::string_view bytes, std::string& out) {
  if (written_ == 0 && madeSize_ == 0) {
    out.append(reinterpret_cast<const char*>(zlibHeader), sizeof zlibHeader);
    written_ += sizeof zlibHeader;
  }
  // (adler32 of no buffer is its starting value, not the sum so far.)
  if (!bytes.empty()) {
    adler_ = static_cast<std::uint32_t>(
        adler32(adler_, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
  }
  while (!bytes.empty()) {
    const std::size_t room = windowSize_ + piece - held_.size();
    const std::size_t taken = std::min(room, bytes.size());
    held_.append(bytes.substr(0, taken));
    bytes.remove_prefix(taken);
    if (held_.size() == windowSize_ + piece) codeHeld(out);
  }
}

void FlateEncoder::codeHeld(std::string& out) {
  if (held_.size() == windowSize_) return;
  ZopfliOptions options;
  ZopfliInitOptions(&options);
  options.numiterations = held_.size() - windowSize_ < shortPiece ? 1 : wholePieceRounds;
  ZopfliDeflatePart(&options, dynamicBlock, 0, reinterpret_cast<const unsigned char*>(held_.data()), windowSize_,
                    held_.size(), &bitInByte_, &made_, &madeSize_);
  if (made_ == nullptr) throw std::bad_alloc();
  // What stays is the window of the next piece.
  if (held_.size() > window) held_.erase(0, held_.size() - window);
  windowSize_ = held_.size();
  handOn(out);
}

// Bits go in from the lowest of each byte up, as Zopfli writes them.
void FlateEncoder::putBits(unsigned bits, int count) {
  for (int i = 0; i < count; ++i) {
    if (bitInByte_ == 0) {
      // Grown the way Zopfli grows it: doubled at each power of two.
      if ((madeSize_ & (madeSize_ - 1)) == 0) {
        auto* grown = static_cast<unsigned char*>(std::realloc(made_, madeSize_ == 0 ? 1 : madeSize_ * 2));
        if (grown == nullptr) throw std::bad_alloc();
        made_ = grown;
      }
      made_[madeSize_++] = 0;
    }
    made_[madeSize_ - 1] |= static_cast<unsigned char>(((bits >> i) & 1u) << bitInByte_);
    bitInByte_ = static_cast<unsigned char>((bitInByte_ + 1) & 7);
  }
}

void FlateEncoder::handOn(std::string& out) {
  const std::size_t whole = bitInByte_ == 0 ? madeSize_ : madeSize_ - 1;
  out.append(reinterpret_cast<const char*>(made_), whole);
  written_ += whole;
  // The byte still filling starts the array again.
  if (whole > 0) {
    if (whole < madeSize_) made_[0] = made_[madeSize_ - 1];
    madeSize_ -= whole;
    // Zopfli takes an empty array for one it must allocate itself.
    if (madeSize_ == 0) {
      std::free(made_);
      made_ = nullptr;
    } else {
      auto* shrunk = static_cast<unsigned char*>(std::realloc(made_, madeSize_));
      if (shrunk == nullptr) throw std::bad_alloc();
      made_ = shrunk;
    }
  }
}

void FlateEncoder::flush(std::string& out) {
  write({}, out);
  codeHeld(out);
  // An empty stored block that is not the last: its length fields start on
  // a whole byte, so everything before them can be decoded now.
  putBits(0, 3);
  bitInByte_ = 0;
  for (const unsigned byte : {0x00u, 0x00u, 0xFFu, 0xFFu}) putBits(byte, 8);
  handOn(out);
}

// The last block is an empty one of the fixed codes (ten bits: the final
// flag, the type, the end code); an empty block that is not the last, put
// before it, moves the end by a byte or two, so that the whole length is not
// a multiple of four.
void FlateEncoder::finish(std::string& out) {
  write({}, out);
  codeHeld(out);
  constexpr int emptyFixedBits = 10;
  constexpr std::size_t checkBytes = 4;
  const auto lengthWith = [&](int moreBits) {
    const std::uint64_t bits = (madeSize_ - (bitInByte_ == 0 ? 0 : 1)) * 8 + bitInByte_ + moreBits;
    return written_ + (bits + 7) / 8 + checkBytes;
  };
  if (lengthWith(emptyFixedBits) % 4 == 0) putBits(0b010, emptyFixedBits);
  putBits(0b011, emptyFixedBits);
  bitInByte_ = 0;
  for (int shift = 24; shift >= 0; shift -= 8) putBits((adler_ >> shift) & 0xFF, 8);
  handOn(out);
}

}  // namespace pagewerk
