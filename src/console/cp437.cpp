#include "console/cp437.hpp"

#include <string_view>

namespace pagewerk {

namespace {

// Codes 0 to 31, then 128 to 255; 32 to 126 are ASCII and 127 is the house.
constexpr std::u32string_view lowGlyphs = U" ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼";
// Code 255 is a no-break space, escaped because it would look like an ordinary blank.
constexpr std::u32string_view highGlyphs =
    U"ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»"
    U"░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
    U"αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";
// The lookups index without a bounds check: a glyph dropped or added in an edit stops the build
// here.
static_assert(lowGlyphs.size() == 32);
static_assert(highGlyphs.size() == 128);

constexpr std::string_view lowAscii = " oo****.#oo**!!*><|!PS_|^v><L-^v";
// The backslash keeps the two question marks and the exclamation mark from forming a trigraph.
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

// ASCII maps to itself; the rest is found by searching the glyphs, so é, third in the high table,
// gives 130. Tab and newline have no glyph and give nothing.
std::optional<std::uint8_t> cp437FromUnicode(char32_t character) {
  if (character >= 32 && character < 127) return static_cast<std::uint8_t>(character);
  for (int code = 0; code < 256; ++code) {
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

std::string utf8Of(char32_t character) {
  std::string out;
  if (character < 0x80) {
    out += static_cast<char>(character);
  } else if (character < 0x800) {
    out += static_cast<char>(0xC0 | (character >> 6));
    out += static_cast<char>(0x80 | (character & 0x3F));
  } else if (character < 0x10000) {
    // For │ (U+2502) the three bytes are E2 94 82.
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

namespace {

// The next character of a UTF-8 text, strictly: no overlong forms, no
// surrogates, nothing above U+10FFFF. Nothing when it does not decode.
std::optional<char32_t> nextUtf8(std::string_view text, std::size_t& at) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  const std::uint8_t lead = byte(at);
  if (lead < 0x80) {
    ++at;
    return lead;
  }
  std::size_t length = 0;
  char32_t character = 0;
  char32_t lowest = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, character = lead & 0x1F, lowest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, character = lead & 0x0F, lowest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, character = lead & 0x07, lowest = 0x10000;
  } else {
    return std::nullopt;
  }
  if (at + length > text.size()) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return std::nullopt;
    character = (character << 6) | (byte(at + i) & 0x3F);
  }
  // The bytes C0 80 decode to 0, below the 0x80 a two-byte form must reach, and are refused.
  if (character < lowest || character > 0x10FFFF || (character >= 0xD800 && character <= 0xDFFF)) return std::nullopt;
  // The position moves only after a complete, valid character.
  at += length;
  return character;
}

}  // namespace

std::optional<std::string> cp437FromUtf8Text(std::string_view text) {
  std::string codes;
  for (std::size_t at = 0; at < text.size();) {
    const std::optional<char32_t> character = nextUtf8(text, at);
    if (!character) return std::nullopt;
    if (*character < 0x80) {
      codes += static_cast<char>(*character);
      continue;
    }
    const std::optional<std::uint8_t> code = cp437FromUnicode(*character);
    // ☺ would become code 1, which the way back would leave as a control byte.
    if (!code || *code < 128) return std::nullopt;
    codes += static_cast<char>(*code);
  }
  return codes;
}

std::string utf8TextFromCp437(std::string_view codes) {
  std::string text;
  for (const char c : codes) {
    // Where char is signed, byte 130 is negative and would pass for ASCII without this conversion.
    const auto code = static_cast<std::uint8_t>(c);
    if (code < 128) {
      text += c;
    } else {
      text += cp437ToUtf8(code);
    }
  }
  return text;
}

std::uint8_t cp437Capital(std::uint8_t code) {
  if (code >= 'a' && code <= 'z') return static_cast<std::uint8_t>(code - 'a' + 'A');
  // The accented capitals lie at no fixed distance: é goes down 50 codes, ñ up one.
  switch (code) {
    case 0x81: return 0x9A;  // ü
    case 0x82: return 0x90;  // é
    case 0x84: return 0x8E;  // ä
    case 0x86: return 0x8F;  // å
    case 0x87: return 0x80;  // ç
    case 0x91: return 0x92;  // æ
    case 0x94: return 0x99;  // ö
    case 0xA4: return 0xA5;  // ñ
    default: return code;
  }
}

}  // namespace pagewerk
