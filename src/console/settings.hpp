#pragma once
// The program's settings, read once at start from the environment.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace pagewerk {

// How the lines of a text file are read as characters. `bytes` takes every
// byte as it is, the way the program always has; the others decode the text
// from that character set.
enum class TextEncoding { bytes, utf8, cp437, latin1, cp1252 };

// The name a user writes for an encoding (as in PAGEWERK_TEXT_ENCODING).
std::string_view textEncodingName(TextEncoding encoding);

// The encoding of text in a locale whose character set nl_langinfo(CODESET)
// names so: UTF-8, ISO-8859-1 and CP1252 in their usual spellings; any other
// (C, POSIX, ANSI_X3.4-1968, ...) takes the bytes as they are.
TextEncoding textEncodingForCodeset(std::string_view codeset);
// The same for the locale the environment names (LC_ALL, else LC_CTYPE,
// else LANG), looked at without changing the program's own locale.
TextEncoding localeTextEncoding();

// What the page stream does with a line longer than its column.
enum class LongLines {
  wrap,  // goes on in the next line slot, as often as it needs
  run,   // written whole, past the column's edge
};

// What choice 3 does with a file that begins as a PDF does.
enum class PdfHandling {
  level2,  // converted to PostScript language level 2
  level1,  // converted for printers that know only level 1
  raw,     // sent unchanged, for a printer that reads PDF itself
  gsLevel2,  // converted to level 2 by Ghostscript's PostScript writer
};

// Whether a job goes to the printer compressed. `automatic` asks the printer
// its language level first; `lzw` needs level 2, `flate` level 3.
enum class LineCompression { off, automatic, lzw, flate };

struct Settings {
  std::string com1Device = "/dev/ttyS0";  // PAGEWERK_COM1, as given: a path or a network address
  std::string exitServerPassword = "0";   // PAGEWERK_PASSWORD, decimal digits only
  TextEncoding textEncoding = TextEncoding::bytes;  // PAGEWERK_TEXT_ENCODING, else the locale's
  // True when PAGEWERK_TEXT_ENCODING is unset and the locale chose it, so
  // that the screens can say where it came from.
  bool textEncodingFromLocale = false;
  LongLines longLines = LongLines::wrap;  // PAGEWERK_LONG_LINES
  PdfHandling pdfHandling = PdfHandling::level2;    // PAGEWERK_PDF
  // PAGEWERK_LINE_COMPRESSION; unset, each kind of job has its own default.
  std::optional<LineCompression> lineCompression;
  // The locale's character set is UTF-8, and so are the host's file names:
  // the program sees them in code page 437.
  bool utf8HostNames = false;
  // Drive letter (upper case) to host directory; C is always present.
  std::map<char, std::filesystem::path> drives;
};

// Reads PAGEWERK_COM1, PAGEWERK_PASSWORD, PAGEWERK_TEXT_ENCODING (unset: the
// locale's), PAGEWERK_LONG_LINES, PAGEWERK_PDF, PAGEWERK_LINE_COMPRESSION and
// PAGEWERK_DRIVE_A..Z; C defaults to startDirectory. Throws
// std::invalid_argument with a one-line message for the user when a setting
// is unusable (a password that is not decimal digits, an unknown encoding,
// long-line rule, PDF handling or compression).
Settings settingsFromEnvironment(const std::filesystem::path& startDirectory);

}  // namespace pagewerk
