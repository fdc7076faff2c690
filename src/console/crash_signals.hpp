#pragma once
// The signals that come from a fault in the program (or, SIGQUIT, only from
// outside: Ctrl-\ is a key here), each of which dumps core by default. One
// list for the two places that must agree on it: the signal watch gives the
// terminal back on each before the program dies, and every background thread
// keeps them open, since one blocked there kills the process without the
// handler and leaves the terminal raw.

#include <csignal>

namespace pagewerk {

inline constexpr int crashSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGQUIT, SIGTRAP, SIGSYS};

}  // namespace pagewerk
