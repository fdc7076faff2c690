#pragma once
// The conversion's worked example: 20 bytes of text and the 195 bytes of
// PostScript they give with preset 1.

#include <string>

namespace pagewerk::testing {

inline const std::string workedInput = "Hello (world)\r\na\tb\r\n";

inline const std::string workedPrologue =
    "/Courier findfont [ 12 0 0 12 0 0] makefont setfont \r\n"
    "/showline { gsave show grestore 0 -12  rmoveto } def \r\n";

inline const std::string workedOutput = workedPrologue +
                                        " 18   745  moveto \r\n"
                                        "(Hello \\(world\\)) showline \r\n"
                                        "(a        b) showline \r\n"
                                        " showpage \x04\r\n";

}  // namespace pagewerk::testing
