#pragma once
// What each menu choice runs once its heading is drawn.

#include <cstdint>
#include <string>

namespace pagewerk {

class Session;

// Runs choice 1 to 4; for 1 to 3 the input-file selection comes first and an
// empty name skips the operation.
void runMenuOperation(Session& session, std::int16_t choice, std::string& inputFileName);

}  // namespace pagewerk
