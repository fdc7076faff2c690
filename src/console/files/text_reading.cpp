#include "console/files/text_reading.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "console/byte_search.hpp"
#include "console/failure.hpp"

// x86-64 processors with AVX2 look at 32 bytes in one comparison; the
// program is built for any x86-64, so that look is chosen as it runs.
#if defined(__SSE2__) && defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define PAGEWERK_WIDE_LOOKS 1
#include <immintrin.h>
#endif

namespace pagewerk {

namespace {

constexpr char carriageReturn = 13;
constexpr char lineFeed = 10;
constexpr char endOfFileMark = TextReader::endOfFileMark;

// One search for the next of the same bytes, for the gathering of a line.
const char* nextRuleByte(const char* from, const char* end) {
  return findFirstOf<0, lineFeed, carriageReturn, endOfFileMark>(from, end);
}

// How far a scan moves on from one look to the next: four blocks of
// sixteen, whose masks make one of 64 bits, so that the loop and its
// bookkeeping are paid once for 64 bytes of text.
constexpr std::ptrdiff_t scanStep = 64;
using ScanMask = std::uint64_t;

// The look does not find the rule bytes exactly but a few more: every byte
// whose bits lie within those of 26 (0x1A), which are 0, 10 and 26 among
// others, and 13. That takes two comparisons a block instead of four, and
// the others it finds (2, 8, 16, 18 and 24, control bytes that text rarely
// holds) are passed over one by one.
constexpr unsigned char outsideLookAlikes = static_cast<unsigned char>(~0x1A);
bool looksLikeRuleByte(char byte) {
  return (static_cast<unsigned char>(byte) & outsideLookAlikes) == 0 || byte == carriageReturn;
}

// The bytes that may be rule bytes among the 64 (or, at the end, fewer)
// bytes at block: bit i stands for block[i].
ScanMask ruleBytesAt(const char* block, const char* end) {
#if defined(__SSE2__)
  if (end - block >= scanStep) {
    const __m128i outside = _mm_set1_epi8(static_cast<char>(outsideLookAlikes));
    const __m128i zero = _mm_setzero_si128();
    const __m128i returns = _mm_set1_epi8(carriageReturn);
    const auto at = [&](const char* bytes) {
      const __m128i look = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
      const __m128i hits = _mm_or_si128(_mm_cmpeq_epi8(_mm_and_si128(look, outside), zero), _mm_cmpeq_epi8(look, returns));
      return static_cast<ScanMask>(static_cast<unsigned>(_mm_movemask_epi8(hits)));
    };
    return at(block) | at(block + 16) << 16 | at(block + 32) << 32 | at(block + 48) << 48;
  }
#endif
  ScanMask mask = 0;
  for (const char* at = block; at < end && at - block < scanStep; ++at) {
    if (looksLikeRuleByte(*at)) mask |= ScanMask{1} << (at - block);
  }
  return mask;
}

// The looks of 64 bytes that the line search is made with: sixteen bytes a
// comparison, or, where the processor has them, 32. The wider one is built
// for that processor alone and chosen when the reader is made, so that the
// program still runs on any x86-64.
struct NarrowLook {
  static ScanMask at(const char* block, const char* end) { return ruleBytesAt(block, end); }
};

#if defined(PAGEWERK_WIDE_LOOKS)
struct WideLook {
  [[gnu::target("avx2")]] static ScanMask at(const char* block, const char* end) {
    if (end - block < scanStep) return ruleBytesAt(block, end);
    // Written out twice: a lambda here would not be built for the processor.
    const __m256i outside = _mm256_set1_epi8(static_cast<char>(outsideLookAlikes));
    const __m256i zero = _mm256_setzero_si256();
    const __m256i returns = _mm256_set1_epi8(carriageReturn);
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 32));
    const __m256i lowHits =
        _mm256_or_si256(_mm256_cmpeq_epi8(_mm256_and_si256(low, outside), zero), _mm256_cmpeq_epi8(low, returns));
    const __m256i highHits =
        _mm256_or_si256(_mm256_cmpeq_epi8(_mm256_and_si256(high, outside), zero), _mm256_cmpeq_epi8(high, returns));
    return static_cast<ScanMask>(static_cast<unsigned>(_mm256_movemask_epi8(lowHits))) |
           static_cast<ScanMask>(static_cast<unsigned>(_mm256_movemask_epi8(highHits))) << 32;
  }
};
#endif

// Where a search for whole lines stands: the next line's start, the views
// still to fill, and whether the last byte looked at was a carriage return
// whose line feed may start the next fill.
struct LineSearch {
  const char* at;
  std::string_view* line;
  std::string_view* lastLine;
  bool lineFeedOwed;
  // The search looked up to the end: no rule byte from at on.
  bool toTheEnd = false;
};

// The line search of viewBufferedLines, made with the looks of Look.
//
// Each look at 64 bytes finds every rule byte in them at once (with the few
// look-alikes above), and the line ends are taken from its mask, lowest bit
// first, before the next look: short lines share a look, and a line costs
// its bits, not a new search. What it works on is held in locals: the views
// it stores could otherwise be taken for the reader's own counts, and those
// read again after every line.
template <class Look>
void findLines(LineSearch& search, const char* const end) {
  const char* at = search.at;
  std::string_view* line = search.line;
  std::string_view* const lastLine = search.lastLine;
  bool lineFeedOwed = false;
  bool stopped = line == lastLine;
  for (const char* block = at; !stopped && block < end; block += scanStep) {
    ScanMask mask = Look::at(block, end);
    // A line feed taken with the carriage return that ended the last look
    // may be this one's first byte, the only one the next line passed.
    if (at > block) mask &= ~ScanMask{1};
    while (mask != 0) {
      const char* const rule = block + std::countr_zero(mask);
      // The lowest bit is this byte's; a line feed right after a carriage
      // return is the next one, in this look or (at its last byte) the next.
      mask &= mask - 1;
      const char byte = *rule;
      if (byte == lineFeed) {
        *line++ = {at, static_cast<std::size_t>(rule - at)};
        at = rule + 1;
      } else if (byte == carriageReturn) {
        *line++ = {at, static_cast<std::size_t>(rule - at)};
        at = rule + 1;
        if (at == end) {
          // Refilling now would overwrite the lines; the next fill settles it.
          lineFeedOwed = true;
          stopped = true;
          break;
        }
        if (*at == lineFeed) {
          ++at;
          mask &= mask - 1;
        }
      } else if (byte == 0 || byte == endOfFileMark) {
        // The rules gather this line.
        stopped = true;
        break;
      } else {
        continue;  // a control byte that only looked like a rule byte
      }
      if (line == lastLine) {
        stopped = true;
        break;
      }
    }
  }
  search.at = at;
  search.line = line;
  search.lineFeedOwed = lineFeedOwed;
  search.toTheEnd = !stopped;
}

#if defined(PAGEWERK_WIDE_LOOKS)
// The whole search built for the wide looks, with the bit instructions of
// the same processors, all in one piece.
[[gnu::target("avx2,bmi,bmi2"), gnu::flatten]] void findLinesWide(LineSearch& search, const char* const end) {
  findLines<WideLook>(search, end);
}
#endif

}  // namespace

TextReader::TextReader(ByteSource& source, ReaderLooks looks)
    : source_(source), buffer_(std::make_unique_for_overwrite<char[]>(bufferSize)) {
#if defined(PAGEWERK_WIDE_LOOKS)
  wideLooks_ = looks == ReaderLooks::widest && __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
               __builtin_cpu_supports("bmi2");
#else
  (void)looks;
#endif
}

bool TextReader::refill() {
  while (!ended_) {
    position_ = 0;
    filled_ = source_.readSome(buffer_.get(), bufferSize);
    ruleFreeFrom_ = noRuleFreeBytes;
    if (filled_ == 0) {
      ended_ = true;
      return false;
    }
    if (lineFeedOwed_) {
      lineFeedOwed_ = false;
      if (buffer_[0] == lineFeed) position_ = 1;
    }
    if (position_ < filled_) return true;
  }
  return false;
}

TextScan TextReader::scanBuffered() {
  if (peek() == endOfInput) return TextScan::endMark;
  const TextScan scan = scanText(buffer_.get() + position_, buffer_.get() + filled_);
  return scan == TextScan::plain && ended_ ? TextScan::endMark : scan;
}

int TextReader::peek() {
  if (position_ == filled_ && !refill()) return endOfInput;
  const char next = buffer_[position_];
  if (next == endOfFileMark) {
    // Nothing from here on is ever delivered.
    ended_ = true;
    position_ = filled_ = 0;
    ruleFreeFrom_ = noRuleFreeBytes;
    return endOfInput;
  }
  return static_cast<unsigned char>(next);
}

// The lines that lie whole in the buffer from position_ on, each up to a
// line end (a carriage return with the line feed right after it, or either
// alone), as many as lines holds; the run stops before a line that the
// rules must gather instead: one that runs past the buffer, or meets a byte
// 0 or 26 on the way. Never refills, so all the views hold.
std::size_t TextReader::viewBufferedLines(std::span<std::string_view> lines) {
  // A line already known to run past the buffer (the next part of a long
  // one) is not looked at again.
  if (position_ >= ruleFreeFrom_) return 0;
  const char* const begin = buffer_.get();
  const char* const end = begin + filled_;
  LineSearch search{begin + position_, lines.data(), lines.data() + lines.size(), false};
#if defined(PAGEWERK_WIDE_LOOKS)
  if (wideLooks_) {
    findLinesWide(search, end);
  } else {
    findLines<NarrowLook>(search, end);
  }
#else
  findLines<NarrowLook>(search, end);
#endif
  if (search.lineFeedOwed) lineFeedOwed_ = true;
  position_ = static_cast<std::size_t>(search.at - begin);
  if (search.toTheEnd) ruleFreeFrom_ = position_;
  return static_cast<std::size_t>(search.line - lines.data());
}

std::string_view TextReader::viewLine(std::string& room) {
  if (atEnd()) raiseFailure(failure::inputPastEnd);
  std::string_view line;
  if (viewBufferedLines({&line, 1}) == 1) return line;
  gatherLine(room, room.max_size());
  return room;
}

// Only the first line may be gathered, which can refill the buffer; a long
// one comes in parts, so that the room never holds more than one part.
std::size_t TextReader::viewLines(std::span<std::string_view> lines, std::string& room) {
  if (atEnd()) raiseFailure(failure::inputPastEnd);
  lineGoesOn_ = false;
  if (viewBufferedLines(lines.first(1)) == 0) {
    lineGoesOn_ = !gatherLine(room, linePartSize);
    lines[0] = room;
    if (lineGoesOn_) return 1;
  }
  return 1 + viewBufferedLines(lines.subspan(1));
}

// Gathers the next line by the rules into line, at most limit bytes of it:
// true when the line has ended, false when limit bytes are gathered and an
// ordinary byte of the same line comes next (the rest is then read as if it
// were a line of its own, which by the rules it is not).
bool TextReader::gatherLine(std::string& line, std::size_t limit) {
  line.clear();
  for (;;) {
    if (position_ == filled_ && !refill()) return true;
    const char* const from = buffer_.get() + position_;
    // Up to the buffer's end when the line search found no rule byte there.
    const char* const runEnd =
        position_ >= ruleFreeFrom_ ? buffer_.get() + filled_ : nextRuleByte(from, buffer_.get() + filled_);
    if (runEnd != from) {
      // Copy the run of ordinary bytes at once, as much of it as the limit lets.
      if (line.size() == limit) return false;
      const std::size_t size = std::min(static_cast<std::size_t>(runEnd - from), limit - line.size());
      line.append(from, size);
      position_ += size;
      continue;
    }
    const int byte = peek();
    if (byte == endOfInput) return true;
    take();
    if (byte == 0) continue;
    if (byte == carriageReturn && peek() == lineFeed) take();
    return true;
  }
}

std::string TextReader::readBytes(std::size_t count) {
  std::string bytes;
  while (bytes.size() < count) {
    if (peek() == endOfInput) raiseFailure(failure::inputPastEnd);
    // Up to the next 26 (or the end of what is buffered) in one go.
    const char* const from = buffer_.get() + position_;
    const std::size_t reach = std::min(filled_ - position_, count - bytes.size());
    const char* const runEnd = findFirstOf<endOfFileMark>(from, from + reach);
    bytes.append(from, runEnd);
    position_ += static_cast<std::size_t>(runEnd - from);
  }
  return bytes;
}

}  // namespace pagewerk
