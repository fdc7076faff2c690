#pragma once
// Code page 437, the character set the screen's bytes are drawn in, and its
// stand-ins where the host cannot show Unicode.

#include <cstdint>
#include <optional>
#include <string>

namespace pagewerk {

// The glyph of a screen byte: the box-drawing lines, the accented letters and
// the pictures that codes 1 to 31 and 127 show (code 0 shows as a blank).
char32_t cp437ToUnicode(std::uint8_t code);

// The byte a typed Unicode character stands for; nothing when code page 437
// has no such character.
std::optional<std::uint8_t> cp437FromUnicode(char32_t character);

// The nearest plain ASCII look of a screen byte, for a terminal whose locale is
// not UTF-8: the double horizontal line 205 becomes '=', other lines '-', '|'
// and '+', accented letters their base letter.
char cp437ToAscii(std::uint8_t code);

// The glyph of a screen byte written as UTF-8.
std::string cp437ToUtf8(std::uint8_t code);

// Any Unicode character written as UTF-8.
std::string utf8Of(char32_t character);

}  // namespace pagewerk
