#pragma once
// The search for the first of a few byte values in a run of bytes. Reading a
// text file and preparing its lines both look at every byte of every file, so
// this looks at sixteen bytes at a time where the processor allows it. The
// sought values are template arguments, so that their patterns are constants
// and a search of a short line costs little more than its blocks.

#include <bit>
#include <cstddef>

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

// The sought bytes of a run, in order, for a caller that takes them one at a
// time and moves on past each, as a reader of many short lines does: each
// block of the run is looked at once, however many are found in it, where a
// search started again per find would look at a block per find.
template <char... Sought>
class SoughtBytes {
 public:
  SoughtBytes(const char* from, const char* end) : start_(from), size_(static_cast<std::size_t>(end - from)) {
    look(0);
  }

  // The first sought byte at or after from, or the end of the run. from lies
  // in the run and never goes back from one call to the next.
  const char* next(const char* from) {
#if defined(__SSE2__)
    const auto at = static_cast<std::size_t>(from - start_);
    if (at - base_ >= searchBlockBytes) {
      look(at);
    } else {
      mask_ &= ~0u << (at - base_);
    }
    while (mask_ == 0) {
      if (base_ + searchBlockBytes >= size_) return start_ + size_;
      look(base_ + searchBlockBytes);
    }
    return start_ + base_ + static_cast<std::size_t>(std::countr_zero(mask_));
#else
    return byte_search_detail::findBytewise<Sought...>(from, start_ + size_);
#endif
  }

 private:
#if defined(__SSE2__)
  // The block at offset at, or what is left of the run there: a short rest
  // is looked at through the run's last block, with the bytes before at
  // shifted out, or byte by byte in a run shorter than a block.
  void look(std::size_t at) {
    base_ = at;
    if (size_ - at >= searchBlockBytes) {
      mask_ = soughtInBlock<Sought...>(start_ + at);
    } else if (size_ >= searchBlockBytes) {
      const std::size_t last = size_ - searchBlockBytes;
      mask_ = soughtInBlock<Sought...>(start_ + last) >> (at - last);
    } else {
      mask_ = 0;
      for (std::size_t i = at; i < size_; ++i) {
        if (byte_search_detail::isSought<Sought...>(start_[i])) mask_ |= 1u << (i - at);
      }
    }
  }

  std::size_t base_ = 0;  // where the block of mask_ starts
  unsigned mask_ = 0;     // its sought bytes not yet passed
#else
  void look(std::size_t) {}
#endif
  const char* start_;
  std::size_t size_;
};

}  // namespace pagewerk
