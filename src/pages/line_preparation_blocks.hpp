#pragma once
// The block-at-a-time preparation behind preparePiece, inline so that the
// page stream's loop over lines that fit their slots has it in the loop
// itself: a call per line costs more than preparing most of the lines.

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "console/byte_search.hpp"
#include "pages/line_preparation.hpp"

namespace pagewerk::preparation_detail {

inline constexpr char backslash = '\\';
inline constexpr char tab = '\t';
inline constexpr char formFeed = '\f';
inline constexpr std::size_t tabBlanks = static_cast<std::size_t>(tabWidth);
static_assert(tabBlanks == 8, "a byte's prepared form is one word of eight bytes");

// What each byte becomes, as eight bytes of which the first `advance` count:
// itself, a backslash and itself, or a tab's blanks. Writing all eight and
// moving on by the count prepares a byte without a branch on what it is, so
// a run dense with bytes to change costs the same for any mix of them.
struct ByteForms {
  std::array<std::array<char, 8>, 256> bytes{};
  std::array<std::uint8_t, 256> advance{};
};

constexpr ByteForms makeByteForms() {
  ByteForms forms;
  for (int value = 0; value < 256; ++value) {
    const char byte = static_cast<char>(value);
    auto& form = forms.bytes[static_cast<std::size_t>(value)];
    auto& advance = forms.advance[static_cast<std::size_t>(value)];
    if (byte == backslash || byte == '(' || byte == ')') {
      form[0] = backslash;
      form[1] = byte;
      advance = 2;
    } else if (byte == tab) {
      form.fill(' ');
      advance = static_cast<std::uint8_t>(tabBlanks);
    } else {
      form[0] = byte;
      advance = 1;
    }
  }
  return forms;
}

inline constexpr ByteForms byteForms = makeByteForms();

inline char* putForm(char byte, char* target) {
  const auto value = static_cast<unsigned char>(byte);
  std::memcpy(target, byteForms.bytes[value].data(), 8);
  return target + byteForms.advance[value];
}

#if defined(__SSE2__)

inline constexpr std::size_t block = searchBlockBytes;

// Bytes up to 12: the tab and the form feed with the rare other control
// bytes (the table leaves those as they are).
inline __m128i lowIn(__m128i bytes) { return _mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(formFeed)), bytes); }

// Backslashes and parentheses: 40 and 41, and only they, are 41 with their
// lowest bit set.
inline __m128i escapedIn(__m128i bytes) {
  const __m128i slash = _mm_cmpeq_epi8(bytes, _mm_set1_epi8(backslash));
  const __m128i parenthesis = _mm_cmpeq_epi8(_mm_or_si128(bytes, _mm_set1_epi8(1)), _mm_set1_epi8(')'));
  return _mm_or_si128(slash, parenthesis);
}

inline unsigned maskOf(__m128i hits) { return static_cast<unsigned>(_mm_movemask_epi8(hits)); }

// Bit i is set when byte i of the block may change: seven operations on the
// block instead of a comparison per sought byte.
inline unsigned mayChangeIn(__m128i bytes) { return maskOf(_mm_or_si128(lowIn(bytes), escapedIn(bytes))); }

// A block in a local of two blocks, so that a move of sixteen from any of
// its first sixteen bytes stays inside it.
struct LocalBlock {
  alignas(16) std::array<char, 2 * block> bytes;
};

// The count bytes at bytes (within a LocalBlock) written prepared at out,
// where vector holds the sixteen bytes that end shift bytes past them
// (those past count are not looked at) and the bits of changed (none at or past count) are the bytes
// that may change: the runs between them are moved sixteen bytes at a time,
// so a block costs its changed bytes, not all the bytes after its first.
// Stops at a form feed, whose index goes in stop; else stop is count. Every
// move ends within the room of the bytes it starts from plus the room's
// slack. bytes may also be the piece itself where sixteen bytes past the
// block's end are still its own.
[[gnu::always_inline]] inline char* prepareChanged(const char* bytes, __m128i vector, unsigned shift, unsigned count,
                                                   unsigned changed, char* out, unsigned& stop) {
  unsigned done = 0;  // the bytes of the block already written
  const unsigned low = (maskOf(lowIn(vector)) >> shift) & changed;
  if (low == 0) {
    // Escapes only, the usual change in text: a backslash before each, the
    // byte itself going with the run after it.
    while (changed != 0) {
      const auto at = static_cast<unsigned>(std::countr_zero(changed));
      changed &= changed - 1;
      std::memcpy(out, bytes + done, block);
      out += at - done;
      *out++ = backslash;
      done = at;
    }
  } else {
    const unsigned formFeeds = (maskOf(_mm_cmpeq_epi8(vector, _mm_set1_epi8(formFeed))) >> shift) & changed;
    if (formFeeds != 0) {
      // The piece ends at the first form feed: only the bytes before it.
      count = static_cast<unsigned>(std::countr_zero(formFeeds));
      changed &= (1u << count) - 1;
    }
    while (changed != 0) {
      const auto at = static_cast<unsigned>(std::countr_zero(changed));
      changed &= changed - 1;
      std::memcpy(out, bytes + done, block);
      out += at - done;
      out = putForm(bytes[at], out);
      done = at + 1;
    }
  }
  std::memcpy(out, bytes + done, block);
  stop = count;
  return out + (count - done);
}

// A whole block of backslashes and parentheses (text of escapes, source
// code's strings): each byte with its backslash, by two interleaving moves.
inline char* putEscapedBlock(__m128i bytes, char* out) {
  const __m128i slashes = _mm_set1_epi8(backslash);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(slashes, bytes));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + block), _mm_unpackhi_epi8(slashes, bytes));
  return out + 2 * block;
}

// A whole block of tabs (indentation): its 128 blanks in eight moves.
inline char* putBlankBlock(char* out) {
  const __m128i blanks = _mm_set1_epi8(' ');
  for (std::size_t i = 0; i < tabBlanks; ++i) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i * block), blanks);
  return out + tabBlanks * block;
}

// A piece shorter than a block is brought into a local block by loadShort
// (console/byte_search.hpp), which the text decoding uses too.

#endif

// preparePiece (line_preparation.hpp), for the callers that have it inline.
[[gnu::always_inline]] inline PreparedPiece preparePieceInline(const char* from, const char* end, char* target) {
#if defined(__SSE2__)
  const auto size = static_cast<std::size_t>(end - from);
  unsigned stop = 0;
  if (size < block) {
    LocalBlock local{};
    // The whole piece in the local block; its one move writes it when no
    // byte changes (the bytes past its end fall in the room's slack).
    loadShort(from, size, local.bytes.data());
    const __m128i bytes = _mm_load_si128(reinterpret_cast<const __m128i*>(local.bytes.data()));
    const unsigned changed = mayChangeIn(bytes) & ((1u << size) - 1);
    if (changed == 0) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(target), bytes);
      return {end, target + size};
    }
    target = prepareChanged(local.bytes.data(), bytes, 0, static_cast<unsigned>(size), changed, target, stop);
    return {from + stop, target};
  }
  for (; static_cast<std::size_t>(end - from) >= block; from += block) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const unsigned changed = mayChangeIn(bytes);
    if (changed == 0) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(target), bytes);
      target += block;
      continue;
    }
    if (changed == 0xFFFF) {
      // Sixteen to change: a run of escapes or of tabs goes whole.
      if (maskOf(escapedIn(bytes)) == 0xFFFF) {
        target = putEscapedBlock(bytes, target);
        continue;
      }
      if (soughtInBlock<tab>(from) == 0xFFFF) {
        target = putBlankBlock(target);
        continue;
      }
    }
    if (end - from >= static_cast<std::ptrdiff_t>(2 * block)) {
      target = prepareChanged(from, bytes, 0, block, changed, target, stop);
    } else {
      LocalBlock local;
      _mm_store_si128(reinterpret_cast<__m128i*>(local.bytes.data()), bytes);
      target = prepareChanged(local.bytes.data(), bytes, 0, block, changed, target, stop);
    }
    if (stop < block) return {from + stop, target};
  }
  // The rest, up to fifteen bytes, seen through the last block of the piece
  // with the bytes before it shifted out.
  const auto rest = static_cast<unsigned>(end - from);
  if (rest == 0) return {end, target};
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(end - block));
  const unsigned lastChanged = mayChangeIn(bytes);
  if (lastChanged == 0) {
    // None of the last sixteen changes, so the bytes before the rest were
    // written as they are, just before target: one move writes them again
    // with the rest.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(target - (block - rest)), bytes);
    return {end, target + rest};
  }
  const unsigned changed = lastChanged >> (block - rest);
  LocalBlock local;
  _mm_store_si128(reinterpret_cast<__m128i*>(local.bytes.data()), bytes);
  target = prepareChanged(local.bytes.data() + (block - rest), bytes, block - rest, rest, changed, target, stop);
  return {from + stop, target};
#else
  for (; from < end; ++from) {
    if (*from == formFeed) return {from, target};
    target = putForm(*from, target);
  }
  return {end, target};
#endif
}

}  // namespace pagewerk::preparation_detail
