/*
 * Translates screen bytes to Unicode, UTF-8 or plain ASCII by table lookup, and typed characters
 * back to bytes by searching that same lookup. Both directions share one glyph table, so they
 * cannot disagree.
 */
#include "console/terminal/cp437.hpp"

#include <string_view>

namespace pagewerk {

namespace {

// Codes 0 to 31, then 128 to 255; 32 to 126 are ASCII and 127 is the house.
constexpr std::u32string_view lowGlyphs = U" ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼";
constexpr std::u32string_view highGlyphs =
    U"ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»"
    U"░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
    U"αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";
// Codes index the tables directly, the high ones less 128, so a missing or extra glyph would shift
// the others or let a lookup run past the end.
static_assert(lowGlyphs.size() == 32);
static_assert(highGlyphs.size() == 128);

constexpr std::string_view lowAscii = " oo****.#oo**!!*><|!PS_|^v><L-^v";
constexpr std::string_view highAscii =
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounNao?--?\?!<>"
    "###|++++++|+++++++++-++++++++=+++++++++++++#####"
    "aBGpSsutFTOd8fen=+><()/~o..vn2# ";
static_assert(lowAscii.size() == 32);
static_assert(highAscii.size() == 128);

constexpr char32_t house = U'⌂';

}  // namespace

char32_t cp437ToUnicode(std::uint8_t code) {
  if (code < 32) return lowGlyphs[code];
  if (code < 127) return code;
  if (code == 127) return house;
  return highGlyphs[code - 128];
}

std::optional<std::uint8_t> cp437FromUnicode(char32_t character) {
  // Printable ASCII keeps its own value and skips the search. 127 is left out because that code
  // shows the house, which the search finds.
  if (character >= 32 && character < 127) return static_cast<std::uint8_t>(character);
  for (int code = 0; code < 256; ++code) {
    // Code 0 also looks blank, but a typed blank must give 32, so 0 is never an answer.
    if (code != 0 && cp437ToUnicode(static_cast<std::uint8_t>(code)) == character) {
      return static_cast<std::uint8_t>(code);
    }
  }
  return std::nullopt;
}

char cp437ToAscii(std::uint8_t code) {
  if (code < 32) return lowAscii[code];
  if (code < 127) return static_cast<char>(code);
  if (code == 127) return '^';
  return highAscii[code - 128];
}

// The first byte carries the length mark and the top bits, each later byte six more bits. U+00E9
// gives C3 A9, and U+2550 gives E2 95 90.
std::string utf8Of(char32_t character) {
  std::string out;
  if (character < 0x80) {
    out += static_cast<char>(character);
  } else if (character < 0x800) {
    out += static_cast<char>(0xC0 | (character >> 6));
    out += static_cast<char>(0x80 | (character & 0x3F));
  } else if (character < 0x10000) {
    out += static_cast<char>(0xE0 | (character >> 12));
    out += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (character & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (character >> 18));
    out += static_cast<char>(0x80 | ((character >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (character & 0x3F));
  }
  return out;
}

std::string cp437ToUtf8(std::uint8_t code) { return utf8Of(cp437ToUnicode(code)); }

}  // namespace pagewerk
