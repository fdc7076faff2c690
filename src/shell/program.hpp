#pragma once
// The whole run of the program on a session: the main menu, and the ways out
// that a failure, the break key, the end of scripted input or a signal take.

namespace pagewerk {

class Session;

// Runs the program to its end and returns its exit status (always 0).
int runProgram(Session& session);

}  // namespace pagewerk
