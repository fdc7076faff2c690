#pragma once
// Code page 437, the character set the screen's bytes are drawn in, and its
// stand-ins where the host cannot show Unicode.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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

// A UTF-8 text in code page 437: ASCII as it is, every other character as
// its code from 128 up. Nothing when the text is not UTF-8, or holds a
// character code page 437 lacks (or has only as the picture of a control
// code, below 128).
std::optional<std::string> cp437FromUtf8Text(std::string_view text);

// The way back: ASCII as it is, the codes from 128 up as their characters
// in UTF-8.
std::string utf8TextFromCp437(std::string_view codes);

// The capital of a letter, where code page 437 has one: a to z, and the
// accented letters whose capitals it holds (é 130 is É 144, ü 129 Ü 154).
// Any other code is its own capital.
std::uint8_t cp437Capital(std::uint8_t code);

}  // namespace pagewerk
