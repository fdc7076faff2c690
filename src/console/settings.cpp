#include "console/settings.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <clocale>
#include <cstdlib>
#include <stdexcept>
#include <string_view>
#include <utility>

#include <langinfo.h>
#include <locale.h>

namespace pagewerk {

namespace {
const char* variable(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  return (value && *value) ? value : nullptr;
}

// Names as users write them in other tools too; letter case does not matter.
// Each value's own name first (the one the program shows), then the other
// common spellings.
constexpr std::array<std::pair<std::string_view, TextEncoding>, 11> encodingNames = {{
    {"bytes", TextEncoding::bytes},
    {"utf-8", TextEncoding::utf8},
    {"cp437", TextEncoding::cp437},
    {"latin1", TextEncoding::latin1},
    {"cp1252", TextEncoding::cp1252},
    {"utf8", TextEncoding::utf8},
    {"cp-437", TextEncoding::cp437},
    {"latin-1", TextEncoding::latin1},
    {"iso-8859-1", TextEncoding::latin1},
    {"iso8859-1", TextEncoding::latin1},
    {"windows-1252", TextEncoding::cp1252},
}};

constexpr std::array<std::pair<std::string_view, LongLines>, 2> longLinesNames = {{
    {"wrap", LongLines::wrap},
    {"run", LongLines::run},
}};

// The character sets of locales, in the spellings the C libraries give
// (glibc's own names first), upper case with '-' and '_' left out.
constexpr std::array<std::pair<std::string_view, TextEncoding>, 4> codesetNames = {{
    {"UTF8", TextEncoding::utf8},
    {"ISO88591", TextEncoding::latin1},
    {"CP1252", TextEncoding::cp1252},
    {"WINDOWS1252", TextEncoding::cp1252},
}};

constexpr std::array<std::pair<std::string_view, PdfHandling>, 4> pdfHandlingNames = {{
    {"level2", PdfHandling::level2},
    {"level1", PdfHandling::level1},
    {"raw", PdfHandling::raw},
    {"gs-level2", PdfHandling::gsLevel2},
}};

constexpr std::array<std::pair<std::string_view, LineCompression>, 4> lineCompressionNames = {{
    {"off", LineCompression::off},
    {"auto", LineCompression::automatic},
    {"lzw", LineCompression::lzw},
    {"flate", LineCompression::flate},
}};

// The value whose name this is, in any letter case; refused with the message
// otherwise.
template <class Value, std::size_t count>
Value valueNamed(const std::array<std::pair<std::string_view, Value>, count>& names, std::string_view name,
                 const char* refusal) {
  for (const auto& [known, value] : names) {
    if (std::equal(name.begin(), name.end(), known.begin(), known.end(),
                   [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; })) {
      return value;
    }
  }
  throw std::invalid_argument(refusal);
}

}  // namespace

std::string_view textEncodingName(TextEncoding encoding) {
  for (const auto& [name, value] : encodingNames) {
    if (value == encoding) return name;
  }
  return "bytes";
}

TextEncoding textEncodingForCodeset(std::string_view codeset) {
  std::string folded;
  for (char c : codeset) {
    if (c != '-' && c != '_') folded += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  for (const auto& [name, encoding] : codesetNames) {
    if (folded == name) return encoding;
  }
  return TextEncoding::bytes;
}

// A locale object of its own, so that the program's locale (which decides
// the terminal's drawing) is not changed by a look at the settings.
TextEncoding localeTextEncoding() {
  const locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  // A locale the host does not have leaves the program in the C locale.
  if (locale == static_cast<locale_t>(0)) return TextEncoding::bytes;
  const TextEncoding encoding = textEncodingForCodeset(nl_langinfo_l(CODESET, locale));
  freelocale(locale);
  return encoding;
}

Settings settingsFromEnvironment(const std::filesystem::path& startDirectory) {
  Settings settings;
  // Set but empty names no port: refused where the address is read, not
  // taken as the default port.
  if (const char* device = std::getenv("PAGEWERK_COM1")) settings.com1Device = device;
  // Set but empty is no password either: refused like any other value that
  // is not 1 to 9 digits, not taken as the default.
  if (const char* password = std::getenv("PAGEWERK_PASSWORD")) {
    const std::string text = password;
    // It is written into a PostScript command line, so anything but digits
    // could change what the printer runs.
    if (text.empty() || text.size() > 9 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      throw std::invalid_argument(
          "PAGEWERK_PASSWORD must be the printer's job-server password: 1 to 9 decimal digits.");
    }
    settings.exitServerPassword = text;
  }
  if (const char* encoding = variable("PAGEWERK_TEXT_ENCODING")) {
    settings.textEncoding = valueNamed(
        encodingNames, encoding,
        "PAGEWERK_TEXT_ENCODING must be one of bytes, utf-8, cp437, latin1, cp1252 "
        "(or unset for the locale's character set).");
  } else {
    settings.textEncoding = localeTextEncoding();
    settings.textEncodingFromLocale = true;
  }
  settings.utf8HostNames = localeTextEncoding() == TextEncoding::utf8;
  if (const char* longLines = variable("PAGEWERK_LONG_LINES")) {
    settings.longLines =
        valueNamed(longLinesNames, longLines, "PAGEWERK_LONG_LINES must be wrap (the default) or run.");
  }
  if (const char* pdf = variable("PAGEWERK_PDF")) {
    settings.pdfHandling =
        valueNamed(pdfHandlingNames, pdf, "PAGEWERK_PDF must be level2 (the default), level1, gs-level2 or raw.");
  }
  if (const char* compression = variable("PAGEWERK_LINE_COMPRESSION")) {
    settings.lineCompression = valueNamed(lineCompressionNames, compression,
                                          "PAGEWERK_LINE_COMPRESSION must be off, auto, lzw or flate (or unset for "
                                          "auto with a PDF and off otherwise).");
  }
  settings.drives['C'] = startDirectory;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    if (const char* directory = variable(std::string("PAGEWERK_DRIVE_") + letter)) {
      settings.drives[letter] = std::filesystem::path(directory);
    }
  }
  return settings;
}

}  // namespace pagewerk
