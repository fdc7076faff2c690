#pragma once
// The texts of print items, as the screen, the channels and the page stream
// all write them: a number item's text, and the strings built of one code.
// They live apart from the screen model because files and pages use them
// without a screen.

#include <cstdint>
#include <string>

namespace pagewerk {

// The text of a number item: sign position, digits, one trailing blank.
std::string numberItemText(std::int16_t value);

// count copies of the low 8 bits of code; failure 5 for a negative count.
std::string repeatChar(int count, int code);
// The one-byte string of code; failure 5 outside 0 to 255.
std::string charString(int code);

}  // namespace pagewerk
