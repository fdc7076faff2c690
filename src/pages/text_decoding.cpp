#include "pages/text_decoding.hpp"

#include <bit>
#include <cstddef>
#include <cstring>

#include "console/byte_search.hpp"
#include "console/cp437.hpp"
#include "pages/glyph_vector.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pagewerk {

namespace {

constexpr char tab = '\t';
constexpr char formFeed = '\f';

#if !defined(__SSE2__)
constexpr bool plainByte(unsigned char byte) { return (byte >= 32 && byte < 127) || byte == tab || byte == formFeed; }
#endif

#if defined(__SSE2__)
// Bit i is set when byte i of the sixteen at bytes is no plain byte. Taken as
// signed, the bytes of 128 and above are below 32 as the control bytes are.
unsigned unplainMask(const char* bytes) {
  const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  const __m128i outside = _mm_or_si128(_mm_cmplt_epi8(block, _mm_set1_epi8(32)), _mm_cmpeq_epi8(block, _mm_set1_epi8(127)));
  const __m128i kept = _mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8(tab)), _mm_cmpeq_epi8(block, _mm_set1_epi8(formFeed)));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_andnot_si128(kept, outside)));
}
#endif

constexpr std::ptrdiff_t blockBytes = 16;

// The first byte of [from, end) that is no plain byte, or end. Most lines
// of most files are plain ASCII, which every encoding here decodes to
// itself: one look at each block tells, with no branch per byte.
const char* firstUnplain(const char* from, const char* end) {
#if defined(__SSE2__)
  if (end - from >= blockBytes) {
    for (; end - from >= blockBytes; from += blockBytes) {
      const unsigned unplain = unplainMask(from);
      if (unplain != 0) return from + std::countr_zero(unplain);
    }
    if (from == end) return end;
    // The rest through the last sixteen bytes, with those already seen
    // shifted out.
    const char* const last = end - blockBytes;
    const unsigned unplain = unplainMask(last) >> (from - last);
    return unplain != 0 ? from + std::countr_zero(unplain) : end;
  }
  if (from == end) return end;
  // A piece shorter than a block, in a block of blanks (plain bytes).
  alignas(16) char local[blockBytes];
  std::memset(local, ' ', sizeof local);
  loadShort(from, static_cast<std::size_t>(end - from), local);
  const unsigned unplain = unplainMask(local);
  return unplain != 0 ? from + std::countr_zero(unplain) : end;
#else
  while (from < end && plainByte(static_cast<unsigned char>(*from))) ++from;
  return from;
#endif
}

// The length of the well-formed UTF-8 sequence that starts at `at`, with its
// character, or 0 when no sequence starts there. Well-formed is as Unicode
// defines it: no overlong form, no surrogate, nothing above U+10FFFF.
std::size_t utf8Sequence(const unsigned char* at, const unsigned char* end, char32_t& character) {
  const unsigned lead = at[0];
  std::size_t length = 0;
  unsigned low = 0x80;
  unsigned high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    character = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    character = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;   // overlong below U+0800
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    character = lead & 0x07;
    if (lead == 0xF0) low = 0x90;   // overlong below U+10000
    if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
  } else {
    return 0;
  }
  if (static_cast<std::size_t>(end - at) < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned next = at[i];
    if (next < low || next > high) return 0;
    low = 0x80;
    high = 0xBF;
    character = (character << 6) | (next & 0x3F);
  }
  return length;
}

char32_t characterOfByte(TextEncoding encoding, unsigned char byte) {
  if (byte < 0x80) return byte;
  switch (encoding) {
    case TextEncoding::cp437: return cp437ToUnicode(byte);
    case TextEncoding::latin1: return byte;
    // Code page 1252 is the vector's own layout.
    case TextEncoding::cp1252: return glyphAt(byte).character;
    case TextEncoding::bytes:
    case TextEncoding::utf8: break;
  }
  return 0;
}

std::uint8_t codeOfByte(TextEncoding encoding, unsigned char byte) {
  if (byte == tab || byte == formFeed) return byte;
  if (byte < 32 || byte == 127) return '?';
  const char32_t character = characterOfByte(encoding, byte);
  return character == 0 ? '?' : glyphCodeFor(character);
}

}  // namespace

TextDecoder::TextDecoder(TextEncoding encoding) : encoding_(encoding) {
  for (unsigned byte = 0; byte < 256; ++byte) byteCodes_[byte] = codeOfByte(encoding, static_cast<unsigned char>(byte));
}

std::string_view TextDecoder::decode(std::string_view line, std::string& room) const {
  // A line never grows: one code per byte at most. The room only grows, so
  // that a shorter line is not preceded by zeros filling its new size.
  if (room.size() < line.size()) room.resize(line.size());
  return decode(line, room.data());
}

std::string_view TextDecoder::decode(std::string_view line, char* first) const {
  if (encoding_ == TextEncoding::bytes) return line;
  const char* from = line.data();
  const char* const end = from + line.size();
  const char* unplain = firstUnplain(from, end);
  if (unplain == end) return line;
  char* to = first;
  for (;;) {
    // The plain run before the next byte to decode is its own decoding: it
    // is moved as it is. The codes never outrun the bytes, so to is never
    // past the place of from in the room, which is not the line's.
    const auto run = static_cast<std::size_t>(unplain - from);
    if (run <= blockBytes && end - from >= blockBytes) {
      // A short run in one move of a block, whose bytes past the run are
      // overwritten next; the room holds them, as the line does.
      std::memcpy(to, from, blockBytes);
    } else {
      std::memcpy(to, from, run);
    }
    to += run;
    from = unplain;
    if (from == end) break;
    const auto byte = static_cast<unsigned char>(*from);
    if (encoding_ != TextEncoding::utf8 || byte < 0x80) {
      *to++ = static_cast<char>(byteCodes_[byte]);
      ++from;
    } else {
      char32_t character = 0;
      const std::size_t length =
          utf8Sequence(reinterpret_cast<const unsigned char*>(from), reinterpret_cast<const unsigned char*>(end), character);
      *to++ = static_cast<char>(length == 0 ? '?' : glyphCodeFor(character));
      from += length == 0 ? 1 : length;
    }
    unplain = firstUnplain(from, end);
  }
  return std::string_view(first, static_cast<std::size_t>(to - first));
}

}  // namespace pagewerk
