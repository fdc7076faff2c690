#pragma once
// The printer reset: asks the printer for its status, ends whatever job it
// is in, asks again, and reports what it answered.

namespace pagewerk {

class OperationReporter;
class Session;

// Menu choice 4, on the screen.
void resetPrinter(Session& session);

void resetPrinter(Session& session, OperationReporter& reporter);

}  // namespace pagewerk
