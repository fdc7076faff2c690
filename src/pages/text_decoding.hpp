#pragma once
// Text lines decoded from the user's character set into the codes of the
// text font (glyph_vector.hpp), before they are prepared for PostScript: one
// code per character, so that a line keeps one column per character, and
// tabs and form feeds stay the bytes that line preparation and the page
// stream act on.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/settings.hpp"

namespace pagewerk {

class TextDecoder {
 public:
  explicit TextDecoder(TextEncoding encoding);

  // The codes of line: every character the vector has becomes its code, a
  // box-drawing line '-', '|' or '+', any other character (control
  // characters other than tab and form feed included) '?', and in UTF-8 each
  // byte that starts no well-formed sequence one '?' of its own. Nothing is
  // dropped. A line of printable ASCII, tabs and form feeds is its own
  // decoding and is handed back as it is; any other is written to the start
  // of room (reused from line to line, so it may hold more than the view).
  // With TextEncoding::bytes every line is handed back as it is.
  std::string_view decode(std::string_view line, std::string& room) const;
  // The same, a line that needs decoding written at room, which has
  // line.size() bytes.
  std::string_view decode(std::string_view line, char* room) const;

 private:
  TextEncoding encoding_;
  // The code of each single byte; in UTF-8 only its ASCII half is used.
  std::array<std::uint8_t, 256> byteCodes_{};
};

}  // namespace pagewerk
