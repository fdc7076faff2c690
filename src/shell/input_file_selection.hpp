#pragma once
// The choice of the file that operations 1 to 3 read: asked for, proved
// readable by opening and closing it, and after a failed name the trap's
// message, a directory listing by mask and another name.

#include <string>

namespace pagewerk {

class Session;

// Leaves in result the first name that opened for input, or the empty string
// when the user gave an empty answer at "Another filename: ". Returns with no
// channel open, the trap disarmed and lastError 0.
void selectInputFile(Session& session, std::string& result);

}  // namespace pagewerk
