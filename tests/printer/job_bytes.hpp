#pragma once
// The bytes a printer job puts on the line, written out as the printer must
// see them, for comparing whole streams; and small helpers for the screen
// the jobs leave behind.

#include <string>

namespace pagewerk::testing {

// The job's framing commands with the shipped password 0.
inline const std::string startCommand =
    "serverdict begin 0 exitserver statusdict begin 25 9600 7 setsccbatch end";
inline const std::string endCommand =
    "serverdict begin 0 exitserver statusdict begin 25 9600 3 setsccbatch end";

// Items 8 and 9 of every job: the channel set back, the job ended.
inline const std::string jobEnd = endCommand + "\r\x04\r";

// The sending screen's two headings, as the rows read back (code 205 is the
// double line; trailing blanks are cut).
inline const std::string sendingHeading = std::string(20, '\xCD') + " BEING SENT TO PRINTER " + std::string(20, '\xCD');
inline const std::string messagesHeading = std::string(30, '\xCD') + " MESSAGES FROM PRINTER";

// A file of numbered lines "line 1" ... "line n", each ended by 13 10.
inline std::string numberedFile(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "line " + std::to_string(i) + "\r\n";
  return text;
}

}  // namespace pagewerk::testing
