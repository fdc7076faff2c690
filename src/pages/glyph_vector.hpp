#pragma once
// The character set of the text font when text is decoded: one fixed vector
// of 256 glyph names that every PostScript printer's Courier has, the Latin-1
// repertoire in its own places and the typographic characters of Windows code
// page 1252 (curly quotes, dashes, the euro sign, ...) in theirs. It is code
// page 1252's layout, so that every code of a decoded line is one byte, one
// character and one column, as Courier is monospaced.

#include <cstdint>
#include <string>
#include <string_view>

namespace pagewerk {

struct Glyph {
  std::string_view name;  // the PostScript glyph name; ".notdef" where the vector has no character
  char32_t character;     // the Unicode character it shows; 0 where it has none
  char lookalike;         // the screen's stand-in where code page 437 lacks the character
};

const Glyph& glyphAt(std::uint8_t code);
inline bool glyphDefined(std::uint8_t code) { return glyphAt(code).character != 0; }

// The code that shows character: its own code where the vector has it; a
// box-drawing line as '-', '|' or (corners, crossings) '+'; anything else '?'.
// Control characters are not the vector's business and come out as '?'.
std::uint8_t glyphCodeFor(char32_t character);

// Codes of the vector as the screen's code page 437 shows them: the same
// character where the screen has it, a stand-in otherwise, never a code the
// screen takes as a control.
std::string glyphsOnScreen(std::string_view codes);

}  // namespace pagewerk
