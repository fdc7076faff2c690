#include "console/byte_search.hpp"

#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pagewerk {

namespace {

bool isSought(char byte, const SoughtBytes& sought) {
  return byte == sought[0] || byte == sought[1] || byte == sought[2] || byte == sought[3];
}

const char* findBytewise(const char* from, const char* end, const SoughtBytes& sought) {
  while (from < end && !isSought(*from, sought)) ++from;
  return from;
}

}  // namespace

#if defined(__SSE2__)

namespace {

constexpr std::ptrdiff_t blockBytes = 16;

// Bit i is set when byte i of the sixteen at bytes is one of sought.
struct Patterns {
  __m128i first, second, third, fourth;
};

unsigned blockMask(const char* bytes, const Patterns& patterns) {
  const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, patterns.first), _mm_cmpeq_epi8(block, patterns.second)),
                                    _mm_or_si128(_mm_cmpeq_epi8(block, patterns.third), _mm_cmpeq_epi8(block, patterns.fourth)));
  return static_cast<unsigned>(_mm_movemask_epi8(hits));
}

}  // namespace

const char* findFirstOf(const char* from, const char* end, const SoughtBytes& sought) {
  const char* const start = from;
  if (end - start < blockBytes) return findBytewise(from, end, sought);
  const Patterns patterns = {_mm_set1_epi8(sought[0]), _mm_set1_epi8(sought[1]), _mm_set1_epi8(sought[2]),
                             _mm_set1_epi8(sought[3])};
  for (; end - from >= blockBytes; from += blockBytes) {
    const unsigned mask = blockMask(from, patterns);
    if (mask != 0) return from + std::countr_zero(mask);
  }
  if (from == end) return end;
  // The rest is looked at through the last sixteen bytes of the run, with the
  // bytes already looked at shifted out.
  const char* const last = end - blockBytes;
  const unsigned mask = blockMask(last, patterns) >> (from - last);
  return mask != 0 ? from + std::countr_zero(mask) : end;
}

#else

const char* findFirstOf(const char* from, const char* end, const SoughtBytes& sought) {
  return findBytewise(from, end, sought);
}

#endif

}  // namespace pagewerk
