#pragma once
// Sending a PostScript file: it goes to the printer byte for byte, framed by
// the same printer commands as a printed text file. A PDF goes the same way
// once it has been made PostScript (printer/pdf/pdf_conversion.hpp), unless
// the settings ask for it to be sent as it is.

#include <string>

namespace pagewerk {

class OperationReporter;
class Session;

// Menu choice 3, on the screen. Returns at once, having sent nothing, when
// the user gives up connecting or a PDF cannot be converted.
void sendPostScriptFile(Session& session, const std::string& inputName);

// The job for a file already open on channel 1 in binary mode, which it
// closes. False, with nothing sent, when a PDF could not be converted (the
// reporter has been told why); true otherwise, also when the reporter gave
// up connecting.
bool sendPostScriptJob(Session& session, OperationReporter& reporter);

}  // namespace pagewerk
