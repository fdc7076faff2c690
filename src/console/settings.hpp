#pragma once
// The program's settings, read once at start from the environment.

#include <filesystem>
#include <map>
#include <string>

namespace pagewerk {

// How the lines of a text file are read as characters. `bytes` takes every
// byte as it is, the way the program always has; the others decode the text
// from that character set.
enum class TextEncoding { bytes, utf8, cp437, latin1, cp1252 };

// What choice 3 does with a file that begins as a PDF does.
enum class PdfHandling {
  level2,  // converted to PostScript language level 2
  level1,  // converted for printers that know only level 1
  raw,     // sent unchanged, for a printer that reads PDF itself
};

struct Settings {
  std::string com1Device = "/dev/ttyS0";  // PAGEWERK_COM1, as given: a path or a network address
  std::string exitServerPassword = "0";   // PAGEWERK_PASSWORD, decimal digits only
  TextEncoding textEncoding = TextEncoding::bytes;  // PAGEWERK_TEXT_ENCODING
  PdfHandling pdfHandling = PdfHandling::level2;    // PAGEWERK_PDF
  // Drive letter (upper case) to host directory; C is always present.
  std::map<char, std::filesystem::path> drives;
};

// Reads PAGEWERK_COM1, PAGEWERK_PASSWORD, PAGEWERK_TEXT_ENCODING, PAGEWERK_PDF
// and PAGEWERK_DRIVE_A..Z; C defaults to startDirectory. Throws
// std::invalid_argument with a one-line message for the user when a setting
// is unusable (a password that is not decimal digits, an unknown encoding or
// PDF handling).
Settings settingsFromEnvironment(const std::filesystem::path& startDirectory);

}  // namespace pagewerk
