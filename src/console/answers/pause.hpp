#pragma once
// The pause between steps: a wait that a key cuts short.

#include <cstdint>

namespace pagewerk {

class Session;

// Waits the given whole seconds (in 18.2 Hz ticks) or until a key is pressed;
// the key stays queued. 0 waits for a key only.
void pause(Session& session, std::int32_t seconds);

}  // namespace pagewerk
