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
// A line as the page stream takes it: prepared, and whether it holds a form
// feed, where the stream cuts it. The search for the changed bytes notes the
// form feeds on the way, so that the stream need not look at the line again.
struct PreparedLine {
  std::string_view text;
  bool holdsFormFeed;
};
// The fixed preparation of a line as read: backslashes first, so that the
// backslashes put before parentheses are not doubled, then parentheses, then
// tabs. A line that does not change is not copied: text itself when none of
// its bytes changes, otherwise its prepared form at the start of room (whose
// space is reused from line to line, so room may hold more bytes than the
// view). text must not lie in room.
PreparedLine prepareLine(std::string_view text, std::string& room);

}  // namespace pagewerk
