#pragma once
// Every text line ends up inside a PostScript string literal: backslash and
// parentheses get a backslash in front, and tabs become blanks, since Courier
// on the printer knows no tab stops.

#include <cstddef>
#include <string>
#include <string_view>

namespace pagewerk {

inline constexpr int tabWidth = 8;

// Puts one backslash in front of every occurrence of ch (a single byte) in text.
void escapeChar(std::string& text, std::string_view ch);
// Replaces every TAB in text by exactly count blanks, wherever it stands.
void expandTabs(std::string& text, int count);

// The fixed preparation of a line as read (backslashes, then parentheses,
// then tabs), applied to the piece of it that one line slot shows: the bytes
// up to the first form feed, where the page stream cuts the line. Form feeds
// pass preparation unchanged, so cutting the line as read and preparing each
// piece gives the pieces of the prepared line.
struct PreparedPiece {
  const char* rest;  // the form feed that ended the piece, or the end
  char* end;         // just past the prepared bytes written
};
// The room preparePiece needs for size bytes: every byte may become a tab's
// eight blanks, and sixteen bytes more, since it moves whole blocks of
// sixteen, the last of which may reach past the prepared bytes.
constexpr std::size_t preparedRoom(std::size_t size) { return size * static_cast<std::size_t>(tabWidth) + 16; }
// Writes the prepared form of the bytes from `from` up to the first form
// feed or end at target, which has preparedRoom(end - from) bytes of room
// and does not overlap them. The bytes of the room past the returned end
// may have been written too.
PreparedPiece preparePiece(const char* from, const char* end, char* target);

}  // namespace pagewerk
