#pragma once
// The search for the first of a few byte values in a run of bytes. Reading a
// text file and preparing its lines both look at every byte of every file, so
// this looks at sixteen bytes at a time where the processor allows it. The
// sought values are template arguments, so that their patterns are constants
// and a search of a short line costs little more than its blocks.

#include <bit>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pagewerk {

namespace byte_search_detail {

template <char... Sought>
bool isSought(char byte) {
  return ((byte == Sought) || ...);
}

template <char... Sought>
const char* findBytewise(const char* from, const char* end) {
  while (from < end && !isSought<Sought...>(*from)) ++from;
  return from;
}

}  // namespace byte_search_detail

#if defined(__SSE2__)

// The block that the searches look at: sixteen bytes, starting anywhere.
inline constexpr std::size_t searchBlockBytes = 16;

namespace byte_search_detail {
// The same, for the pointer arithmetic of findFirstOf.
constexpr auto blockBytes = static_cast<std::ptrdiff_t>(searchBlockBytes);
}  // namespace byte_search_detail

// Bit i is set when byte i of the sixteen at bytes is one of Sought.
template <char... Sought>
unsigned soughtInBlock(const char* bytes) {
  const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  __m128i hits = _mm_setzero_si128();
  ((hits = _mm_or_si128(hits, _mm_cmpeq_epi8(block, _mm_set1_epi8(Sought)))), ...);
  return static_cast<unsigned>(_mm_movemask_epi8(hits));
}

#endif

// A piece shorter than a block, brought into a local block without reading
// past its end: two moves that may overlap (or three bytes) put all of its
// bytes in order at the local's start; the local's other bytes stay as they
// were.
inline void loadShort(const char* from, std::size_t size, char* local) {
  if (size >= 8) {
    std::memcpy(local, from, 8);
    std::memcpy(local + size - 8, from + size - 8, 8);
  } else if (size >= 4) {
    std::memcpy(local, from, 4);
    std::memcpy(local + size - 4, from + size - 4, 4);
  } else if (size > 0) {
    local[0] = from[0];
    local[size / 2] = from[size / 2];
    local[size - 1] = from[size - 1];
  }
}

// The first byte in [from, end) that is one of Sought, or end.
template <char... Sought>
const char* findFirstOf(const char* from, const char* end) {
  using namespace byte_search_detail;
#if defined(__SSE2__)
  if (end - from < blockBytes) return findBytewise<Sought...>(from, end);
  for (; end - from >= blockBytes; from += blockBytes) {
    const unsigned mask = soughtInBlock<Sought...>(from);
    if (mask != 0) return from + std::countr_zero(mask);
  }
  if (from == end) return end;
  // The rest is looked at through the last sixteen bytes of the run, with the
  // bytes already looked at shifted out.
  const char* const last = end - blockBytes;
  const unsigned mask = soughtInBlock<Sought...>(last) >> (from - last);
  return mask != 0 ? from + std::countr_zero(mask) : end;
#else
  return findBytewise<Sought...>(from, end);
#endif
}

}  // namespace pagewerk
