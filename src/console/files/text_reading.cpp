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

// The bytes that line preparation changes or acts on, among the 64 at block
// (at least 64 there): those up to 12 (tab, form feed and the rare other
// control bytes), the backslash and the parentheses, which are 41 with
// their lowest bit set. A line with none of them is its own prepared form.
[[maybe_unused]] ScanMask changingBytesAt(const char* block) {
#if defined(__SSE2__)
  const __m128i twelve = _mm_set1_epi8(12);
  const __m128i backslashes = _mm_set1_epi8('\\');
  const __m128i one = _mm_set1_epi8(1);
  const __m128i closing = _mm_set1_epi8(')');
  const auto at = [&](const char* bytes) {
    const __m128i look = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    const __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(look, twelve), look);
    const __m128i escaped =
        _mm_or_si128(_mm_cmpeq_epi8(look, backslashes), _mm_cmpeq_epi8(_mm_or_si128(look, one), closing));
    return static_cast<ScanMask>(static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(low, escaped))));
  };
  return at(block) | at(block + 16) << 16 | at(block + 32) << 32 | at(block + 48) << 48;
#else
  ScanMask mask = 0;
  for (std::ptrdiff_t i = 0; i < scanStep; ++i) {
    const auto byte = static_cast<unsigned char>(block[i]);
    if (byte <= 12 || byte == '\\' || (byte | 1) == ')') mask |= ScanMask{1} << i;
  }
  return mask;
#endif
}

// The same for fewer than 64 bytes, at the end of the buffer.
ScanMask changingBytesNear(const char* block, const char* end) {
  ScanMask mask = 0;
  for (const char* at = block; at < end && at - block < scanStep; ++at) {
    const auto byte = static_cast<unsigned char>(*at);
    if (byte <= 12 || byte == '\\' || (byte | 1) == ')') mask |= ScanMask{1} << (at - block);
  }
  return mask;
}

// The looks of 64 bytes that the line search is made with: sixteen bytes a
// comparison, or, where the processor has them, 32. The wider one is built
// for that processor alone and chosen when the reader is made, so that the
// program still runs on any x86-64.
struct NarrowLook {
  static ScanMask at(const char* block, const char* end) { return ruleBytesAt(block, end); }
  static ScanMask changing(const char* block, const char* end) {
    return end - block >= scanStep ? changingBytesAt(block) : changingBytesNear(block, end);
  }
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
  [[gnu::target("avx2")]] static ScanMask changing(const char* block, const char* end) {
    if (end - block < scanStep) return changingBytesNear(block, end);
    const __m256i twelve = _mm256_set1_epi8(12);
    const __m256i backslashes = _mm256_set1_epi8('\\');
    const __m256i one = _mm256_set1_epi8(1);
    const __m256i closing = _mm256_set1_epi8(')');
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 32));
    const __m256i lowHits = _mm256_or_si256(
        _mm256_cmpeq_epi8(_mm256_min_epu8(low, twelve), low),
        _mm256_or_si256(_mm256_cmpeq_epi8(low, backslashes), _mm256_cmpeq_epi8(_mm256_or_si256(low, one), closing)));
    const __m256i highHits = _mm256_or_si256(
        _mm256_cmpeq_epi8(_mm256_min_epu8(high, twelve), high),
        _mm256_or_si256(_mm256_cmpeq_epi8(high, backslashes), _mm256_cmpeq_epi8(_mm256_or_si256(high, one), closing)));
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
  // Bit i set for each line i of the run (from runStart) that holds no byte
  // that preparation changes; the words are cleared before the run.
  std::uint64_t* clean;
  const std::string_view* runStart;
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
template <class Look, bool markClean>
void findLines(LineSearch& search, const char* const end) {
  const char* at = search.at;
  std::string_view* line = search.line;
  std::string_view* const lastLine = search.lastLine;
  std::uint64_t* const clean = search.clean;
  bool lineFeedOwed = false;
  bool stopped = line == lastLine;
  auto index = static_cast<std::size_t>(line - search.runStart);
  // The bytes to change that the open line met in the looks before.
  ScanMask carried = 0;
  for (const char* block = at; !stopped && block < end; block += scanStep) {
    ScanMask mask = Look::at(block, end);
    // The bytes to change from the next line's start on, in this look.
    ScanMask changing = markClean ? Look::changing(block, end) : 0;
    // A line feed taken with the carriage return that ended the last look
    // may be this one's first byte, the only one the next line passed.
    if (at > block) {
      mask &= ~ScanMask{1};
      changing &= ~ScanMask{1};
    }
    while (mask != 0) {
      const ScanMask ruleBit = mask & (~mask + 1);
      const char* const rule = block + std::countr_zero(mask);
      // The lowest bit is this byte's; a line feed right after a carriage
      // return is the next one, in this look or (at its last byte) the next.
      mask ^= ruleBit;
      const char byte = *rule;
      if (byte == lineFeed || byte == carriageReturn) [[likely]] {
        if constexpr (markClean) {
          const ScanMask changed = (changing & (ruleBit - 1)) | carried;
          clean[index / 64] |= static_cast<std::uint64_t>(changed == 0) << (index % 64);
          ++index;
          carried = 0;
        }
        *line++ = {at, static_cast<std::size_t>(rule - at)};
        at = rule + 1;
        // The next line starts after the rule byte (a shift out of the look
        // leaves none of it), or after its line feed.
        ScanMask passed = ruleBit << 1;
        if (byte == carriageReturn) {
          if (at == end) {
            // Refilling now would overwrite the lines; the next fill settles it.
            lineFeedOwed = true;
            stopped = true;
            break;
          }
          if (*at == lineFeed) {
            ++at;
            mask &= mask - 1;
            passed <<= 1;
          }
        }
        if constexpr (markClean) changing &= ~(passed - 1);
        if (line == lastLine) {
          stopped = true;
          break;
        }
      } else if (byte == 0 || byte == endOfFileMark) {
        // The rules gather this line.
        stopped = true;
        break;
      }
      // Any other byte only looked like a rule byte.
    }
    if constexpr (markClean) carried |= changing;
  }
  search.at = at;
  search.line = line;
  search.lineFeedOwed = lineFeedOwed;
  search.toTheEnd = !stopped;
}

#if defined(PAGEWERK_WIDE_LOOKS)
// The whole search built for the wide looks, with the bit instructions of
// the same processors, all in one piece.
template <bool markClean>
[[gnu::target("avx2,bmi,bmi2"), gnu::flatten]] void findLinesWide(LineSearch& search, const char* const end) {
  findLines<WideLook, markClean>(search, end);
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
std::size_t TextReader::viewBufferedLines(std::span<std::string_view> lines, std::size_t firstIndex) {
  // A line already known to run past the buffer (the next part of a long
  // one) is not looked at again.
  if (position_ >= ruleFreeFrom_) return 0;
  const char* const begin = buffer_.get();
  const char* const end = begin + filled_;
  LineSearch search{begin + position_, lines.data(), lines.data() + lines.size(), false, clean_.data(),
                    lines.data() - firstIndex};
  const bool markClean = markClean_;
#if defined(PAGEWERK_WIDE_LOOKS)
  if (wideLooks_) {
    markClean ? findLinesWide<true>(search, end) : findLinesWide<false>(search, end);
  } else {
    markClean ? findLines<NarrowLook, true>(search, end) : findLines<NarrowLook, false>(search, end);
  }
#else
  markClean ? findLines<NarrowLook, true>(search, end) : findLines<NarrowLook, false>(search, end);
#endif
  if (search.lineFeedOwed) lineFeedOwed_ = true;
  position_ = static_cast<std::size_t>(search.at - begin);
  if (search.toTheEnd) ruleFreeFrom_ = position_;
  return static_cast<std::size_t>(search.line - lines.data());
}

std::string_view TextReader::viewLine(std::string& room) {
  if (atEnd()) raiseFailure(failure::inputPastEnd);
  std::string_view line;
  clean_[0] = 0;
  markClean_ = false;
  cleanWords_ = 0;
  if (viewBufferedLines({&line, 1}, 0) == 1) return line;
  gatherLine(room, room.max_size());
  return room;
}

// Only the first line may be gathered, which can refill the buffer; a long
// one comes in parts, so that the room never holds more than one part.
std::size_t TextReader::viewLines(std::span<std::string_view> lines, std::string& room) {
  if (atEnd()) raiseFailure(failure::inputPastEnd);
  lineGoesOn_ = false;
  // The clean bits are looked for only for a caller that asked for the last
  // run's. Text where few lines are clean (source code, text of escapes or
  // tabs) would pay for them and gain nothing: after a run of such lines
  // they are not looked for in the next runs, and then tried again.
  markClean_ = cleanAsked_ && runsUnmarked_ == 0;
  if (runsUnmarked_ != 0) --runsUnmarked_;
  cleanAsked_ = false;
  const std::size_t words = markClean_ ? (lines.size() + 63) / 64 : 0;
  if (clean_.size() < words) clean_.resize(words);
  std::fill_n(clean_.begin(), words, 0);
  cleanWords_ = words;
  std::size_t count = 0;
  // A gathered line keeps no bit: it is not known to be clean.
  if (viewBufferedLines(lines.first(1), 0) == 0) {
    lineGoesOn_ = !gatherLine(room, linePartSize);
    lines[0] = room;
    count = 1;
  }
  if (!lineGoesOn_) count = 1 + viewBufferedLines(lines.subspan(1), 1);
  if (markClean_ && count >= minimumCountedRun) {
    std::size_t clean = 0;
    for (std::size_t i = 0; i < words; ++i) clean += static_cast<std::size_t>(std::popcount(clean_[i]));
    if (clean * fewestCleanShare < count) runsUnmarked_ = runsLeftUnmarked;
  }
  return count;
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
