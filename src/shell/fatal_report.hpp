#pragma once
// The ways out of the program that do not go through choice 5.

#include <string>

#include "console/failure.hpp"

namespace pagewerk {

class Session;

// "XXXX:XXXX": a stable location for the place a failure was raised.
std::string failureLocation(const RaisedAt& where);

// The report line of an untrapped failure, without the line ends around it.
std::string fatalReportLine(const Failure& failure);

// Ends the program after an ending that reached the top: the fatal report (or
// "*Break*"), every channel closed, and the key wait when nothing is redirected.
void endAfter(Session& session, const Failure& ending);

}  // namespace pagewerk
