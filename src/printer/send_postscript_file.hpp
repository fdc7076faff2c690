#pragma once
// Menu choice 3: a PostScript file goes to the printer byte for byte, framed
// by the same printer commands as a printed text file.

#include <string>

namespace pagewerk {

class Session;

// Returns at once, having sent nothing, when the user gives up connecting.
void sendPostScriptFile(Session& session, const std::string& inputName);

}  // namespace pagewerk
