#include "printer/compression/lzw_encoder.hpp"

#include <algorithm>
#include <limits>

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

// Flexible parsing: how many strings shorter than the longest are tried at
// a place, and how far the string after each is followed. A shorter string
// always costs an entry, since the decoder adds the longer one again; so it
// is taken only where the next string then reaches further by more than
// greedyLead bytes. Measured against always the longest string on six page
// streams (text jobs of this README, the architecture notes and a
// generated 700-line text, with line ends of 13 and of 13 10, and a
// manual's PDF through pdftops): a lead of 3 gave 1.4 % to 23 % fewer
// bytes on each; a lead of 2 was 0.1 % better on the README but 25 % worse
// on the generated text; more shorter strings, or a second string looked
// ahead to, gained nothing.
constexpr std::size_t cutChoices = 1;
constexpr std::size_t greedyLead = 3;
constexpr std::size_t lookAhead = 64;
// Input already coded that is dropped from the front of the held bytes.
constexpr std::size_t heldKept = 4096;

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
  held_.append(bytes);
  cut(Cutting::waitingForMore, out);
}

void LzwEncoder::flush(std::string& out) {
  write({}, out);
  cut(Cutting::flushing, out);
}

LzwEncoder::Match LzwEncoder::longest(std::size_t from, std::size_t limit, std::vector<int>* codes) const {
  if (codes) codes->clear();
  if (from >= held_.size()) return {0, true};
  // Every single byte is in the table.
  int code = static_cast<unsigned char>(held_[from]);
  std::size_t length = 1;
  if (codes) codes->push_back(code);
  for (;;) {
    // The end of the input held comes first: a string that reaches it may
    // go on, also where the limit would stop it.
    if (from + length == held_.size()) return {length, true};
    if (length == limit) break;
    const int longer = find(code, static_cast<unsigned char>(held_[from + length]));
    if (longer < 0) break;
    code = longer;
    ++length;
    if (codes) codes->push_back(code);
  }
  return {length, false};
}

void LzwEncoder::cut(Cutting cutting, std::string& out) {
  while (heldFrom_ < held_.size()) {
    const Match longestHere = longest(heldFrom_, std::numeric_limits<std::size_t>::max(), &prefixCodes_);
    // The string at the end of the input may go on with the next bytes.
    if (longestHere.open && cutting != Cutting::ending) break;
    // Of the strings here, the longest and a shorter one, the one after
    // which the next string reaches furthest (the longest with its lead).
    std::size_t taken = longestHere.length;
    bool waiting = false;
    if (longestHere.length > 1) {
      std::size_t furthest = 0;
      const std::size_t shortest = longestHere.length > cutChoices ? longestHere.length - cutChoices : 1;
      for (std::size_t length = longestHere.length; length >= shortest; --length) {
        const Match next = longest(heldFrom_ + length, lookAhead, nullptr);
        if (next.open && cutting == Cutting::waitingForMore) {
          waiting = true;
          break;
        }
        const std::size_t reach = length + next.length + (length == longestHere.length ? greedyLead : 0);
        if (reach > furthest) {
          furthest = reach;
          taken = length;
        }
      }
    }
    if (waiting) break;
    const int code = prefixCodes_[taken - 1];
    putCode(code, out);
    heldFrom_ += taken;
    // The decoder's entry is this string and the byte after it, also when
    // the table holds that already (the code is then never used).
    if (heldFrom_ < held_.size()) {
      const auto after = static_cast<unsigned char>(held_[heldFrom_]);
      if (find(code, after) < 0) insert(code, after, nextCode_);
    }
    // No entry follows the last string, but the decoder counts one.
    countEntry(out);
  }
  if (heldFrom_ == held_.size() || heldFrom_ >= heldKept) {
    held_.erase(0, heldFrom_);
    heldFrom_ = 0;
  }
}

void LzwEncoder::finish(std::string& out) {
  write({}, out);
  cut(Cutting::ending, out);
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
