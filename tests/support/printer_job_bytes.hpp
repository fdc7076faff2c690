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

// A printed text file: items 1 to 4, before the style is asked and the
// status request after it.
inline const std::string textJobStart = std::string("\x04\x04\x04") + startCommand + "\r\x04\r\x14";
// A PostScript file: the same items without line ends, and two end-of-job
// bytes instead of three.
inline const std::string postScriptJobStart = std::string("\x04\x04") + startCommand + "\x04\x14";

// The page stream with preset 1 (12, 12, 745, 35, 1, 0) on the printer
// line, where every line ends with 13 alone.
inline const std::string presetOnePrologue =
    "/Courier findfont [ 12 0 0 12 0 0] makefont setfont \r"
    "/showline { gsave show grestore 0 -12  rmoveto } def \r";
inline const std::string presetOneColumnStart = " 18   745  moveto \r";
inline const std::string pageEndLine = " showpage\r";
inline const std::string streamEndLine = " showpage \x04\r";

// The text lines for "line from" ... "line to".
inline std::string numberedTextLines(int from, int to) {
  std::string lines;
  for (int i = from; i <= to; ++i) lines += "(line " + std::to_string(i) + ") showline \r";
  return lines;
}

// The whole byte stream of printing numberedFile(count) with preset 1.
inline std::string presetOneTextJob(int count) {
  std::string stream = textJobStart + presetOnePrologue;
  for (int first = 1; first <= count; first += 60) {
    const int last = first + 59 < count ? first + 59 : count;
    stream += presetOneColumnStart + numberedTextLines(first, last);
    stream += last - first == 59 ? pageEndLine : streamEndLine;
  }
  return stream + jobEnd;
}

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
