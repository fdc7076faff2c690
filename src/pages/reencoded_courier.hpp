#pragma once
// The text font of a decoded text: the printer's own Courier with the glyph
// vector (glyph_vector.hpp) as its encoding, defined at the head of the
// stream. Only PostScript level 1 operators, so that the oldest printers take
// it, and no font is sent: every printer has Courier and its glyphs.

#include <string>
#include <string_view>
#include <vector>

namespace pagewerk {

// The name the definition gives the font, as the prologue selects it.
inline constexpr std::string_view reencodedCourierName = "/Courier-Latin";

// The lines that define the font, none of them longer than a line of a
// PostScript file should be.
std::vector<std::string> reencodedCourierDefinition();

}  // namespace pagewerk
