#pragma once
// The printer command vocabulary: the control bytes and one command line.

#include <string>
#include <string_view>

namespace pagewerk {

inline constexpr char endOfJobByte = 4;
// The interrupt: the printer abandons the job it is reading and skips what
// follows up to the job's end-of-job byte.
inline constexpr char interruptByte = 3;
inline constexpr char statusRequestByte = 20;

// "serverdict begin <password> exitserver statusdict begin 25 9600 <option> setsccbatch end"
std::string channelCommand(std::string_view exitServerPassword, int option);

}  // namespace pagewerk
