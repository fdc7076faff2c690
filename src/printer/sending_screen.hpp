#pragma once
// The screen while a job goes to the printer: what is being sent scrolls
// through the progress window (rows 3 to 11) under its heading, and the
// printer's messages through the message window (rows 13 to 24) under
// theirs. Printing a text file and sending a PostScript file share it.

#include <cstddef>
#include <optional>
#include <string_view>

namespace pagewerk {

class Session;

inline constexpr int progressWindowTop = 3;
inline constexpr int progressWindowBottom = 11;
// The progress window shows at most this much of a text line, so that a
// long line never wraps onto a second row.
inline constexpr std::size_t echoWidth = 79;

// Clears the screen and draws the two headings (rows 1 and 12).
void showSendingScreen(Session& session);

// Prints text as one line at the bottom of the progress window, scrolling
// what was sent before upwards. Control bytes act as on any printed line.
void echoSent(Session& session, std::string_view text);

// Row 2, under the heading: the character set the text is read in when the
// locale chose it, so that a user who set nothing sees why the characters
// come out as they do.
void showLocaleEncoding(Session& session, std::string_view encodingName);

// Row 1, after " BEING SENT TO PRINTER " in the place of the rule there:
// "compressed (LZW)" or "(Flate)", and once bytes have gone, " to 38 %":
// the bytes on the line as a share of the job's.
void showCompression(Session& session, std::string_view name, std::optional<int> percent);

// The mark under the last line of a page: an empty line, then the asterisks.
void echoPageEnd(Session& session);

}  // namespace pagewerk
