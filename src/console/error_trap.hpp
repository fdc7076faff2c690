#pragma once
// The error trap: while it is armed, a failed step prints a one-line message,
// records its number in lastError and lets the procedure go on with its next
// step. While it is disarmed, the failure travels to the top of the program,
// which prints the fatal report.

#include <cstdint>
#include <string>
#include <utility>

#include "console/failure.hpp"

namespace pagewerk {

class Session;

struct ErrorTrap {
  bool armed = false;
  bool handlerActive = false;
  std::int16_t lastError = 0;
};

void armErrorTrap(Session& session);
void disarmErrorTrap(Session& session);

// The line the armed trap prints for a failure number.
std::string trapMessage(std::int16_t number);
// The fatal report's message for a failure number.
std::string fatalMessage(std::int16_t number);

// Called with a failure caught around a step: traps it (message, lastError)
// when the trap may take it, and rethrows it otherwise.
void takeTrappedFailure(Session& session, const Failure& failure);

// Runs one step of a procedure. A failure inside it ends the step: with the
// trap armed it is reported and the caller goes on; otherwise it propagates.
template <class Step>
void trapStep(Session& session, Step&& step) {
  try {
    std::forward<Step>(step)();
  } catch (const Failure& failure) {
    takeTrappedFailure(session, failure);
  }
}

}  // namespace pagewerk
