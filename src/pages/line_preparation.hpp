#pragma once
// Every text line ends up inside a PostScript string literal: backslash and
// parentheses get a backslash in front, and tabs become blanks, since Courier
// on the printer knows no tab stops.

#include <string>
#include <string_view>

namespace pagewerk {

inline constexpr int tabWidth = 8;

// Puts one backslash in front of every occurrence of ch (a single byte) in text.
void escapeChar(std::string& text, std::string_view ch);
// Replaces every TAB in text by exactly count blanks, wherever it stands.
void expandTabs(std::string& text, int count);
// The fixed preparation of a line as read: backslashes first, so that the
// backslashes put before parentheses are not doubled, then parentheses, then tabs.
void prepareLine(std::string& text);
// The same, with spare as room for the prepared form: a line that changes is
// prepared into spare and the two strings trade places, so that a caller who
// keeps both reuses their room from line to line and a line that does not
// change is not copied at all.
void prepareLine(std::string& text, std::string& spare);

}  // namespace pagewerk
