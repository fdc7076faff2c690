// The text decoder on random bytes in every encoding: one code for each
// character or bad byte, never a code the glyph vector does not define (but
// the tab and form feed that line preparation acts on), each character the
// vector has as its own code, and the same result whether or not a line
// takes the plain-ASCII way.

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "console/cp437.hpp"
#include "pages/glyph_vector.hpp"
#include "pages/text_decoding.hpp"

namespace {

using namespace pagewerk;

void check(bool condition) {
  if (!condition) std::abort();
}

constexpr char32_t badByte = 0xFFFFFFFF;

// UTF-8 as its definition reads: the count of leading one bits gives the
// length; the continuation bytes' bits are gathered, and a value that is
// overlong, a surrogate or beyond U+10FFFF makes its lead byte a bad byte
// like any other that starts no sequence.
std::vector<char32_t> utf8Reference(std::string_view text) {
  std::vector<char32_t> characters;
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    int length = 0;
    while (length < 8 && (lead & (0x80u >> length)) != 0) ++length;
    if (length == 0) {
      characters.push_back(lead);
      ++at;
      continue;
    }
    char32_t value = lead & (0xFFu >> (length + 1));
    bool good = length >= 2 && length <= 4 && at + static_cast<std::size_t>(length) <= text.size();
    for (int i = 1; good && i < length; ++i) {
      const auto next = static_cast<unsigned char>(text[at + static_cast<std::size_t>(i)]);
      good = (next & 0xC0) == 0x80;
      value = (value << 6) | (next & 0x3F);
    }
    const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    good = good && value >= smallest[length] && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
    characters.push_back(good ? value : badByte);
    at += good ? static_cast<std::size_t>(length) : 1;
  }
  return characters;
}

std::vector<char32_t> reference(TextEncoding encoding, std::string_view text) {
  if (encoding == TextEncoding::utf8) return utf8Reference(text);
  std::vector<char32_t> characters;
  for (char byte : text) {
    const auto code = static_cast<unsigned char>(byte);
    if (code < 0x80) {
      characters.push_back(code);
    } else if (encoding == TextEncoding::cp437) {
      characters.push_back(cp437ToUnicode(code));
    } else if (encoding == TextEncoding::latin1) {
      characters.push_back(code);
    } else {
      characters.push_back(glyphDefined(code) ? glyphAt(code).character : badByte);
    }
  }
  return characters;
}

// The vector's characters with their codes, in the order of the characters.
using CodesByCharacter = std::map<char32_t, int>;

CodesByCharacter codesByCharacter() {
  CodesByCharacter codes;
  for (int code = 32; code < 256; ++code) {
    const auto at = static_cast<std::uint8_t>(code);
    if (glyphDefined(at)) codes.emplace(glyphAt(at).character, code);
  }
  return codes;
}

void checkDecoding(TextEncoding encoding, std::string_view text, const CodesByCharacter& vectorCodes) {
  const TextDecoder decoder(encoding);
  std::string room;
  const std::string codes(decoder.decode(text, room));
  const std::vector<char32_t> characters = reference(encoding, text);
  check(codes.size() == characters.size());
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const auto code = static_cast<std::uint8_t>(codes[i]);
    const char32_t character = characters[i];
    check(code == '\t' || code == '\f' || glyphDefined(code));
    if (character == '\t' || character == '\f') {
      check(code == character);
      continue;
    }
    const auto own = vectorCodes.find(character);
    if (own != vectorCodes.end()) {
      check(code == own->second);
    } else if (character >= 0x2500 && character <= 0x257F) {
      check(code == '+' || code == '-' || code == '|');
    } else {
      check(code == '?');
    }
  }
  // A byte that is bad in UTF-8 and not plain ASCII in any encoding sends the
  // line the long way; what comes before it must decode the same.
  const std::string longWay = std::string(text) + "\xFF";
  std::string longRoom;
  const std::string_view longCodes = decoder.decode(longWay, longRoom);
  check(longCodes.size() == codes.size() + 1);
  check(longCodes.substr(0, codes.size()) == codes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const CodesByCharacter vectorCodes = codesByCharacter();
  for (TextEncoding encoding : {TextEncoding::utf8, TextEncoding::cp437, TextEncoding::latin1, TextEncoding::cp1252}) {
    checkDecoding(encoding, text, vectorCodes);
  }
  return 0;
}
