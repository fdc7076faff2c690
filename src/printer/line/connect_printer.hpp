#pragma once
// Opens the printer line on channel 2, asking whether to try again while the
// printer does not answer.

#include <cstdint>

namespace pagewerk {

class Session;

// connected = 1: channel 2 is open and the error trap disarmed.
// connected = 0: channel 2 is closed and the trap is left armed; the caller
// returns to the menu without touching the printer.
void connectPrinter(Session& session, std::int16_t& connected);

}  // namespace pagewerk
