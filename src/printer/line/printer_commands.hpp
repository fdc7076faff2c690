#pragma once
// The printer command vocabulary: two control bytes and one command line.

#include <string>
#include <string_view>

namespace pagewerk {

inline constexpr char endOfJobByte = 4;
inline constexpr char statusRequestByte = 20;

// "serverdict begin <password> exitserver statusdict begin 25 9600 <option> setsccbatch end"
std::string channelCommand(std::string_view exitServerPassword, int option);

}  // namespace pagewerk
