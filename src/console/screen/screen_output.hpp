#pragma once
// The console operations on the screen, as the rest of the program calls them:
// they change the session's screen model and bring the terminal up to date.

#include <cstdint>
#include <string_view>

namespace pagewerk {

class Session;

void clearScreen(Session& session);
void setTextWindow(Session& session, int top, int bottom);
void locate(Session& session, int row, int column);
void putText(Session& session, std::string_view text);
void putInteger(Session& session, std::int16_t value);
void endLine(Session& session);
// putText then endLine: one printed line.
void putLine(Session& session, std::string_view text);

}  // namespace pagewerk
