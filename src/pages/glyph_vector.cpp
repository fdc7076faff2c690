#include "pages/glyph_vector.hpp"

#include <array>

#include "console/cp437.hpp"

namespace pagewerk {

namespace {

// Codes 32 to 126 are ASCII, with the upright quote and the grave accent
// where ASCII has them (Courier's own encoding puts curly quotes there).
constexpr std::array<std::string_view, 95> asciiNames = {
    "space",     "exclam",       "quotedbl",  "numbersign", "dollar",      "percent",    "ampersand", "quotesingle",
    "parenleft", "parenright",   "asterisk",  "plus",       "comma",       "hyphen",     "period",    "slash",
    "zero",      "one",          "two",       "three",      "four",        "five",       "six",       "seven",
    "eight",     "nine",         "colon",     "semicolon",  "less",        "equal",      "greater",   "question",
    "at",        "A",            "B",         "C",          "D",           "E",          "F",         "G",
    "H",         "I",            "J",         "K",          "L",           "M",          "N",         "O",
    "P",         "Q",            "R",         "S",          "T",           "U",          "V",         "W",
    "X",         "Y",            "Z",         "bracketleft", "backslash",  "bracketright", "asciicircum", "underscore",
    "grave",     "a",            "b",         "c",          "d",           "e",          "f",         "g",
    "h",         "i",            "j",         "k",          "l",           "m",          "n",         "o",
    "p",         "q",            "r",         "s",          "t",           "u",          "v",         "w",
    "x",         "y",            "z",         "braceleft",  "bar",         "braceright", "asciitilde",
};

// Codes 128 to 255. The look-alike is a code page 437 byte for the echo on
// the screen: a plain letter or sign where the screen has no such character,
// and for the section and paragraph signs the codes 21 and 20, which the
// screen shows as those signs (they are no control codes there).
constexpr std::array<Glyph, 128> upperGlyphs = {{
    {"Euro", 0x20AC, 'E'},  // 80 €
    {},  // 81 unassigned in code page 1252
    {"quotesinglbase", 0x201A, ','},  // 82 ‚
    {"florin", 0x0192, 'f'},  // 83 ƒ
    {"quotedblbase", 0x201E, '"'},  // 84 „
    {"ellipsis", 0x2026, '.'},  // 85 …
    {"dagger", 0x2020, '+'},  // 86 †
    {"daggerdbl", 0x2021, '+'},  // 87 ‡
    {"circumflex", 0x02C6, '^'},  // 88 ˆ
    {"perthousand", 0x2030, '%'},  // 89 ‰
    {"Scaron", 0x0160, 'S'},  // 8A Š
    {"guilsinglleft", 0x2039, '<'},  // 8B ‹
    {"OE", 0x0152, 'O'},  // 8C Œ
    {},  // 8D unassigned in code page 1252
    {"Zcaron", 0x017D, 'Z'},  // 8E Ž
    {},  // 8F unassigned in code page 1252
    {},  // 90 unassigned in code page 1252
    {"quoteleft", 0x2018, '\''},  // 91 ‘
    {"quoteright", 0x2019, '\''},  // 92 ’
    {"quotedblleft", 0x201C, '"'},  // 93 “
    {"quotedblright", 0x201D, '"'},  // 94 ”
    {"bullet", 0x2022, '\xF9'},  // 95 •
    {"endash", 0x2013, '-'},  // 96 –
    {"emdash", 0x2014, '-'},  // 97 —
    {"tilde", 0x02DC, '~'},  // 98 ˜
    {"trademark", 0x2122, 'T'},  // 99 ™
    {"scaron", 0x0161, 's'},  // 9A š
    {"guilsinglright", 0x203A, '>'},  // 9B ›
    {"oe", 0x0153, 'o'},  // 9C œ
    {},  // 9D unassigned in code page 1252
    {"zcaron", 0x017E, 'z'},  // 9E ž
    {"Ydieresis", 0x0178, 'Y'},  // 9F Ÿ
    {"space", 0x00A0, ' '},  // A0 (no-break space)
    {"exclamdown", 0x00A1, '!'},  // A1 ¡
    {"cent", 0x00A2, 'c'},  // A2 ¢
    {"sterling", 0x00A3, 'L'},  // A3 £
    {"currency", 0x00A4, 'o'},  // A4 ¤
    {"yen", 0x00A5, 'Y'},  // A5 ¥
    {"brokenbar", 0x00A6, '|'},  // A6 ¦
    {"section", 0x00A7, '\x15'},  // A7 §
    {"dieresis", 0x00A8, '"'},  // A8 ¨
    {"copyright", 0x00A9, 'c'},  // A9 ©
    {"ordfeminine", 0x00AA, 'a'},  // AA ª
    {"guillemotleft", 0x00AB, '<'},  // AB «
    {"logicalnot", 0x00AC, '-'},  // AC ¬
    {"hyphen", 0x00AD, '-'},  // AD (soft hyphen)
    {"registered", 0x00AE, 'r'},  // AE ®
    {"macron", 0x00AF, '-'},  // AF ¯
    {"degree", 0x00B0, 'o'},  // B0 °
    {"plusminus", 0x00B1, '+'},  // B1 ±
    {"twosuperior", 0x00B2, '2'},  // B2 ²
    {"threesuperior", 0x00B3, '3'},  // B3 ³
    {"acute", 0x00B4, '\''},  // B4 ´
    {"mu", 0x00B5, 'u'},  // B5 µ
    {"paragraph", 0x00B6, '\x14'},  // B6 ¶
    {"periodcentered", 0x00B7, '.'},  // B7 ·
    {"cedilla", 0x00B8, ','},  // B8 ¸
    {"onesuperior", 0x00B9, '1'},  // B9 ¹
    {"ordmasculine", 0x00BA, 'o'},  // BA º
    {"guillemotright", 0x00BB, '>'},  // BB »
    {"onequarter", 0x00BC, '?'},  // BC ¼
    {"onehalf", 0x00BD, '?'},  // BD ½
    {"threequarters", 0x00BE, '?'},  // BE ¾
    {"questiondown", 0x00BF, '?'},  // BF ¿
    {"Agrave", 0x00C0, 'A'},  // C0 À
    {"Aacute", 0x00C1, 'A'},  // C1 Á
    {"Acircumflex", 0x00C2, 'A'},  // C2 Â
    {"Atilde", 0x00C3, 'A'},  // C3 Ã
    {"Adieresis", 0x00C4, 'A'},  // C4 Ä
    {"Aring", 0x00C5, 'A'},  // C5 Å
    {"AE", 0x00C6, 'A'},  // C6 Æ
    {"Ccedilla", 0x00C7, 'C'},  // C7 Ç
    {"Egrave", 0x00C8, 'E'},  // C8 È
    {"Eacute", 0x00C9, 'E'},  // C9 É
    {"Ecircumflex", 0x00CA, 'E'},  // CA Ê
    {"Edieresis", 0x00CB, 'E'},  // CB Ë
    {"Igrave", 0x00CC, 'I'},  // CC Ì
    {"Iacute", 0x00CD, 'I'},  // CD Í
    {"Icircumflex", 0x00CE, 'I'},  // CE Î
    {"Idieresis", 0x00CF, 'I'},  // CF Ï
    {"Eth", 0x00D0, 'D'},  // D0 Ð
    {"Ntilde", 0x00D1, 'N'},  // D1 Ñ
    {"Ograve", 0x00D2, 'O'},  // D2 Ò
    {"Oacute", 0x00D3, 'O'},  // D3 Ó
    {"Ocircumflex", 0x00D4, 'O'},  // D4 Ô
    {"Otilde", 0x00D5, 'O'},  // D5 Õ
    {"Odieresis", 0x00D6, 'O'},  // D6 Ö
    {"multiply", 0x00D7, 'x'},  // D7 ×
    {"Oslash", 0x00D8, 'O'},  // D8 Ø
    {"Ugrave", 0x00D9, 'U'},  // D9 Ù
    {"Uacute", 0x00DA, 'U'},  // DA Ú
    {"Ucircumflex", 0x00DB, 'U'},  // DB Û
    {"Udieresis", 0x00DC, 'U'},  // DC Ü
    {"Yacute", 0x00DD, 'Y'},  // DD Ý
    {"Thorn", 0x00DE, 'P'},  // DE Þ
    {"germandbls", 0x00DF, 's'},  // DF ß
    {"agrave", 0x00E0, 'a'},  // E0 à
    {"aacute", 0x00E1, 'a'},  // E1 á
    {"acircumflex", 0x00E2, 'a'},  // E2 â
    {"atilde", 0x00E3, 'a'},  // E3 ã
    {"adieresis", 0x00E4, 'a'},  // E4 ä
    {"aring", 0x00E5, 'a'},  // E5 å
    {"ae", 0x00E6, 'a'},  // E6 æ
    {"ccedilla", 0x00E7, 'c'},  // E7 ç
    {"egrave", 0x00E8, 'e'},  // E8 è
    {"eacute", 0x00E9, 'e'},  // E9 é
    {"ecircumflex", 0x00EA, 'e'},  // EA ê
    {"edieresis", 0x00EB, 'e'},  // EB ë
    {"igrave", 0x00EC, 'i'},  // EC ì
    {"iacute", 0x00ED, 'i'},  // ED í
    {"icircumflex", 0x00EE, 'i'},  // EE î
    {"idieresis", 0x00EF, 'i'},  // EF ï
    {"eth", 0x00F0, 'd'},  // F0 ð
    {"ntilde", 0x00F1, 'n'},  // F1 ñ
    {"ograve", 0x00F2, 'o'},  // F2 ò
    {"oacute", 0x00F3, 'o'},  // F3 ó
    {"ocircumflex", 0x00F4, 'o'},  // F4 ô
    {"otilde", 0x00F5, 'o'},  // F5 õ
    {"odieresis", 0x00F6, 'o'},  // F6 ö
    {"divide", 0x00F7, '/'},  // F7 ÷
    {"oslash", 0x00F8, 'o'},  // F8 ø
    {"ugrave", 0x00F9, 'u'},  // F9 ù
    {"uacute", 0x00FA, 'u'},  // FA ú
    {"ucircumflex", 0x00FB, 'u'},  // FB û
    {"udieresis", 0x00FC, 'u'},  // FC ü
    {"yacute", 0x00FD, 'y'},  // FD ý
    {"thorn", 0x00FE, 'p'},  // FE þ
    {"ydieresis", 0x00FF, 'y'},  // FF ÿ
}};

constexpr Glyph notDefined{".notdef", 0, '?'};

constexpr std::array<Glyph, 256> vector = [] {
  std::array<Glyph, 256> glyphs;
  glyphs.fill(notDefined);
  for (std::size_t code = 32; code < 127; ++code) {
    glyphs[code] = {asciiNames[code - 32], static_cast<char32_t>(code), static_cast<char>(code)};
  }
  for (std::size_t code = 128; code < 256; ++code) {
    if (!upperGlyphs[code - 128].name.empty()) glyphs[code] = upperGlyphs[code - 128];
  }
  return glyphs;
}();

bool inBoxDrawing(char32_t character) { return character >= 0x2500 && character <= 0x257F; }

// The light, heavy, double and dashed straight lines of the box-drawing
// block, and their half lines; everything else there joins or crosses lines.
bool horizontalLine(char32_t character) {
  switch (character) {
    case 0x2500: case 0x2501: case 0x2504: case 0x2505: case 0x2508: case 0x2509:
    case 0x254C: case 0x254D: case 0x2550: case 0x2574: case 0x2576: case 0x2578:
    case 0x257A: case 0x257C: case 0x257E:
      return true;
    default:
      return false;
  }
}
bool verticalLine(char32_t character) {
  switch (character) {
    case 0x2502: case 0x2503: case 0x2506: case 0x2507: case 0x250A: case 0x250B:
    case 0x254E: case 0x254F: case 0x2551: case 0x2575: case 0x2577: case 0x2579:
    case 0x257B: case 0x257D: case 0x257F:
      return true;
    default:
      return false;
  }
}

}  // namespace

const Glyph& glyphAt(std::uint8_t code) { return vector[code]; }

std::uint8_t glyphCodeFor(char32_t character) {
  // Latin-1 stands in its own places; only the 27 of code page 1252 are looked for.
  if ((character >= 0x20 && character < 0x7F) || (character >= 0xA0 && character <= 0xFF)) {
    return static_cast<std::uint8_t>(character);
  }
  if (character >= 0x100) {
    for (std::size_t code = 128; code < 160; ++code) {
      if (vector[code].character == character) return static_cast<std::uint8_t>(code);
    }
  }
  if (inBoxDrawing(character)) return horizontalLine(character) ? '-' : verticalLine(character) ? '|' : '+';
  return '?';
}

std::string glyphsOnScreen(std::string_view codes) {
  std::string cells;
  cells.reserve(codes.size());
  for (char code : codes) {
    const Glyph& glyph = glyphAt(static_cast<std::uint8_t>(code));
    if (glyph.character < 0x80) {
      cells += glyph.lookalike;
      continue;
    }
    const std::optional<std::uint8_t> cell = cp437FromUnicode(glyph.character);
    cells += cell && *cell >= 32 ? static_cast<char>(*cell) : glyph.lookalike;
  }
  return cells;
}

}  // namespace pagewerk
