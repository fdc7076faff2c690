#include "console/files/text_scan.hpp"

#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pagewerk {

namespace {

constexpr char endMark = 26;

TextScan scanBytewise(const char* from, const char* end) {
  for (; from < end; ++from) {
    if (static_cast<unsigned char>(*from) > 127) return TextScan::beyondAscii;
    if (*from == endMark) return TextScan::endMark;
  }
  return TextScan::plain;
}

}  // namespace

TextScan scanText(const char* from, const char* end) {
#if defined(__SSE2__)
  // Four blocks at a time: a byte past 127 has its top bit set, which one
  // move of the mask gathers; the mark needs one comparison a block.
  constexpr std::ptrdiff_t block = 16;
  const __m128i mark = _mm_set1_epi8(endMark);
  const auto load = [](const char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
  for (; end - from >= 4 * block; from += 4 * block) {
    const __m128i a = load(from), b = load(from + block), c = load(from + 2 * block), d = load(from + 3 * block);
    const __m128i high = _mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d));
    const __m128i marks = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(a, mark), _mm_cmpeq_epi8(b, mark)),
                                       _mm_or_si128(_mm_cmpeq_epi8(c, mark), _mm_cmpeq_epi8(d, mark)));
    if (_mm_movemask_epi8(_mm_or_si128(high, marks)) != 0) return scanBytewise(from, from + 4 * block);
  }
#endif
  return scanBytewise(from, end);
}

FileScan scanRestOfFile(int descriptor) {
  off_t offset = ::lseek(descriptor, 0, SEEK_CUR);
  if (offset < 0) return FileScan::unknown;
  std::vector<char> buffer(256 * 1024);
  for (;;) {
    const ssize_t got = ::pread(descriptor, buffer.data(), buffer.size(), offset);
    if (got < 0) {
      if (errno == EINTR) continue;
      // A failure to read is the conversion's to report, when it reads.
      return FileScan::unknown;
    }
    if (got == 0) return FileScan::ascii;
    switch (scanText(buffer.data(), buffer.data() + got)) {
      case TextScan::beyondAscii: return FileScan::beyondAscii;
      case TextScan::endMark: return FileScan::ascii;
      case TextScan::plain: break;
    }
    offset += got;
  }
}

}  // namespace pagewerk
