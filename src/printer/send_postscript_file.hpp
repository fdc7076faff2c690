#pragma once
// Menu choice 3: a PostScript file goes to the printer byte for byte, framed
// by the same printer commands as a printed text file. A PDF goes the same
// way once it has been made PostScript (printer/pdf/pdf_conversion.hpp),
// unless the settings ask for it to be sent as it is.

#include <string>

namespace pagewerk {

class Session;

// Returns at once, having sent nothing, when the user gives up connecting or
// a PDF cannot be converted.
void sendPostScriptFile(Session& session, const std::string& inputName);

}  // namespace pagewerk
