#include "console/settings.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace pagewerk {

namespace {
const char* variable(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  return (value && *value) ? value : nullptr;
}

// Names as users write them in other tools too; letter case does not matter.
constexpr std::array<std::pair<std::string_view, TextEncoding>, 4> encodingNames = {{
    {"utf-8", TextEncoding::utf8},
    {"cp437", TextEncoding::cp437},
    {"latin1", TextEncoding::latin1},
    {"cp1252", TextEncoding::cp1252},
}};

constexpr std::array<std::pair<std::string_view, PdfHandling>, 3> pdfHandlingNames = {{
    {"level2", PdfHandling::level2},
    {"level1", PdfHandling::level1},
    {"raw", PdfHandling::raw},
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

Settings settingsFromEnvironment(const std::filesystem::path& startDirectory) {
  Settings settings;
  if (const char* device = variable("PAGEWERK_COM1")) settings.com1Device = device;
  if (const char* password = variable("PAGEWERK_PASSWORD")) {
    const std::string text = password;
    // It is written into a PostScript command line, so anything but digits
    // could change what the printer runs.
    if (text.size() > 9 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      throw std::invalid_argument(
          "PAGEWERK_PASSWORD must be the printer's job-server password in decimal digits (at most 9).");
    }
    settings.exitServerPassword = text;
  }
  if (const char* encoding = variable("PAGEWERK_TEXT_ENCODING")) {
    settings.textEncoding = valueNamed(
        encodingNames, encoding,
        "PAGEWERK_TEXT_ENCODING must be one of utf-8, cp437, latin1, cp1252 (or unset for the bytes as they are).");
  }
  if (const char* pdf = variable("PAGEWERK_PDF")) {
    settings.pdfHandling =
        valueNamed(pdfHandlingNames, pdf, "PAGEWERK_PDF must be level2 (the default), level1 or raw.");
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
