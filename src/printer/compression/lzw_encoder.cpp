#include "printer/compression/lzw_encoder.hpp"

#include <algorithm>

namespace pagewerk {

namespace {
constexpr int clearCode = 256;
constexpr int endCode = 257;
constexpr int firstEntry = 258;
constexpr int firstWidth = 9;
// The decoder would need 13 bits once its table reaches 4096 entries; the
// encoder, one entry ahead of it, clears at 4095.
constexpr int fullTable = 4095;
// Twice the entries, so that a search is short.
constexpr int slotBits = 13;
constexpr std::size_t slotCount = std::size_t{1} << slotBits;

std::size_t slotOf(std::int32_t key) {
  return (static_cast<std::uint32_t>(key) * 2654435761u) >> (32 - slotBits);
}
}  // namespace

LzwEncoder::LzwEncoder() : keys_(slotCount, -1), codes_(slotCount, 0) { clearTable(); }

void LzwEncoder::clearTable() {
  std::fill(keys_.begin(), keys_.end(), -1);
  nextCode_ = firstEntry;
  width_ = firstWidth;
}

int LzwEncoder::find(int prefix, unsigned char byte) const {
  const std::int32_t key = (prefix << 8) | byte;
  for (std::size_t slot = slotOf(key);; slot = (slot + 1) & (slotCount - 1)) {
    if (keys_[slot] == key) return codes_[slot];
    if (keys_[slot] < 0) return -1;
  }
}

void LzwEncoder::insert(int prefix, unsigned char byte, int code) {
  const std::int32_t key = (prefix << 8) | byte;
  std::size_t slot = slotOf(key);
  while (keys_[slot] >= 0) slot = (slot + 1) & (slotCount - 1);
  keys_[slot] = key;
  codes_[slot] = static_cast<std::int16_t>(code);
}

void LzwEncoder::putCode(int code, std::string& out) {
  bits_ = (bits_ << width_) | static_cast<std::uint32_t>(code);
  bitCount_ += width_;
  while (bitCount_ >= 8) {
    bitCount_ -= 8;
    out += static_cast<char>((bits_ >> bitCount_) & 0xFF);
    ++written_;
  }
  bits_ &= (1u << bitCount_) - 1;
}

void LzwEncoder::countEntry(std::string& out) {
  ++nextCode_;
  if (nextCode_ == fullTable) {
    putCode(clearCode, out);
    clearTable();
  } else if (nextCode_ >= (1 << width_)) {
    ++width_;
  }
}

void LzwEncoder::write(std::string_view bytes, std::string& out) {
  if (!started_) {
    putCode(clearCode, out);
    started_ = true;
  }
  for (const char character : bytes) {
    const auto byte = static_cast<unsigned char>(character);
    if (current_ < 0) {
      current_ = byte;
      continue;
    }
    const int longer = find(current_, byte);
    if (longer >= 0) {
      current_ = longer;
      continue;
    }
    putCode(current_, out);
    insert(current_, byte, nextCode_);
    countEntry(out);
    current_ = byte;
  }
}

void LzwEncoder::finish(std::string& out) {
  write({}, out);
  if (current_ >= 0) {
    putCode(current_, out);
    // No entry follows the last string, but the decoder counts one.
    countEntry(out);
    current_ = -1;
  }
  // A clear code before the end moves the end by a byte or two.
  if ((written_ + static_cast<std::uint64_t>((bitCount_ + width_ + 7) / 8)) % 4 == 0) {
    putCode(clearCode, out);
    clearTable();
  }
  putCode(endCode, out);
  if (bitCount_ > 0) {
    out += static_cast<char>((bits_ << (8 - bitCount_)) & 0xFF);
    ++written_;
    bitCount_ = 0;
    bits_ = 0;
  }
}

}  // namespace pagewerk
