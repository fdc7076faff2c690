#include "console/files/text_scan.hpp"

#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pagewerk {

namespace {

constexpr char endMark = 26;

// Whether any byte in [from, end) has its top bit set: all the bytes are
// or'ed together, and the top bits of the sum are looked at once per 128
// bytes, so that the loop costs about two operations for sixteen bytes.
bool anyTopBit(const char* from, const char* end) {
#if defined(__SSE2__)
  constexpr std::ptrdiff_t block = 16;
  const auto load = [](const char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
  if (end - from >= block) {
    const auto four = [&](const char* at) {
      return _mm_or_si128(_mm_or_si128(load(at), load(at + block)), _mm_or_si128(load(at + 2 * block), load(at + 3 * block)));
    };
    for (; end - from >= 8 * block; from += 8 * block) {
      if (_mm_movemask_epi8(_mm_or_si128(four(from), four(from + 4 * block))) != 0) return true;
    }
    __m128i bits = _mm_setzero_si128();
    for (; end - from >= block; from += block) bits = _mm_or_si128(bits, load(from));
    // The rest through the last sixteen bytes, some of them seen twice.
    if (from != end) bits = _mm_or_si128(bits, load(end - block));
    return _mm_movemask_epi8(bits) != 0;
  }
#else
  // Eight bytes at a time in a word where the processor has no blocks.
  constexpr std::ptrdiff_t word = sizeof(std::uint64_t);
  std::uint64_t bits = 0;
  for (; end - from >= word; from += word) {
    std::uint64_t eight = 0;
    std::memcpy(&eight, from, sizeof eight);
    bits |= eight;
  }
  if ((bits & 0x8080808080808080u) != 0) return true;
#endif
  for (; from < end; ++from) {
    if (static_cast<unsigned char>(*from) > 127) return true;
  }
  return false;
}

}  // namespace

// The mark is rare and found by the C library's search, which is faster than
// any look here; only the bytes before it need a look at their top bits.
TextScan scanText(const char* from, const char* end) {
  const auto* const mark = static_cast<const char*>(std::memchr(from, endMark, static_cast<std::size_t>(end - from)));
  if (anyTopBit(from, mark != nullptr ? mark : end)) return TextScan::beyondAscii;
  return mark != nullptr ? TextScan::endMark : TextScan::plain;
}

FileScan scanRestOfFile(int descriptor) {
  off_t offset = ::lseek(descriptor, 0, SEEK_CUR);
  if (offset < 0) return FileScan::unknown;
  // Not cleared first: every byte looked at is one that was read.
  constexpr std::size_t bufferSize = 256 * 1024;
  const auto buffer = std::make_unique_for_overwrite<char[]>(bufferSize);
  for (;;) {
    const ssize_t got = ::pread(descriptor, buffer.get(), bufferSize, offset);
    if (got < 0) {
      if (errno == EINTR) continue;
      // A failure to read is the conversion's to report, when it reads.
      return FileScan::unknown;
    }
    if (got == 0) return FileScan::ascii;
    switch (scanText(buffer.get(), buffer.get() + got)) {
      case TextScan::beyondAscii: return FileScan::beyondAscii;
      case TextScan::endMark: return FileScan::ascii;
      case TextScan::plain: break;
    }
    offset += got;
  }
}

}  // namespace pagewerk
