#pragma once
// Printing a text file: it goes to the printer as the same page stream that
// the conversion writes to a file, with what is sent and what the printer
// answers reported while it goes.

#include <string>

namespace pagewerk {

class OperationReporter;
class Session;

// Menu choice 2, on the screen. Returns at once, having sent nothing, when
// the user gives up connecting.
void printTextFile(Session& session, const std::string& inputName);

// The job for a text file already open on channel 1 for input, which it
// closes; nothing is sent when the reporter gives up connecting.
void printTextJob(Session& session, OperationReporter& reporter);

}  // namespace pagewerk
