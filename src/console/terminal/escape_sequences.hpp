#pragma once
// The keys behind the escape sequences that terminals send: CSI (Esc [),
// SS3 (Esc O) and the Linux console's Esc [ [. The common forms of the
// cursor and editing keys are known here whatever the terminal's entry lists,
// so a key that ncurses did not match still reaches the program as itself;
// a complete sequence that is not known is a key without a character.

#include <string_view>

#include "console/terminal/key.hpp"

namespace pagewerk {

// What a byte after the Esc does to a sequence begun with an introducer.
constexpr bool isSequenceParameter(int c) { return c >= 0x20 && c <= 0x3F; }  // parameters and intermediates
constexpr bool isSequenceFinal(int c) { return c >= 0x40 && c <= 0x7E; }

// The key of a complete sequence, given the bytes after the Esc: the
// introducer ('[' or 'O', or "[[" on the Linux console), any parameter bytes
// and the final byte ("[1~", "[1;5D", "OH", "[[A").
KeyEvent escapeSequenceKey(std::string_view afterEscape);

}  // namespace pagewerk
