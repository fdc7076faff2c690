#pragma once
// Menu choice 2: the text file goes to the printer as the same page stream
// that the conversion writes to a file, with what is sent and what the
// printer answers on the screen while it goes.

#include <string>

namespace pagewerk {

class Session;

// Returns at once, having sent nothing, when the user gives up connecting.
void printTextFile(Session& session, const std::string& inputName);

}  // namespace pagewerk
