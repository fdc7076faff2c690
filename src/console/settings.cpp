#include "console/settings.hpp"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace pagewerk {

namespace {
const char* variable(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  return (value && *value) ? value : nullptr;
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
  settings.drives['C'] = startDirectory;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    if (const char* directory = variable(std::string("PAGEWERK_DRIVE_") + letter)) {
      settings.drives[letter] = std::filesystem::path(directory);
    }
  }
  return settings;
}

}  // namespace pagewerk
