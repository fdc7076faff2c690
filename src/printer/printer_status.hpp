#pragma once
// Asking the printer how it is: the status-request byte alone, which a
// printer answers at once, also in the middle of a job, and which leaves
// that job alone (no end of job, no commands).

#include "console/clock.hpp"

namespace pagewerk {

class OperationReporter;
class Session;

// How long the answer may take.
inline constexpr Milliseconds statusAnswerWait{3000};

// Connects, sends the byte 20, hands every message that comes within
// statusAnswerWait to the reporter (the look ends with the first complete
// one), and closes the line. True when an answer came; false when none did
// or the reporter gave up connecting.
bool askPrinterStatus(Session& session, OperationReporter& reporter);

}  // namespace pagewerk
