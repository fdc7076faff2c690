#pragma once
// The program's settings, read once at start from the environment.

#include <filesystem>
#include <map>
#include <string>

namespace pagewerk {

struct Settings {
  std::string com1Device = "/dev/ttyS0";  // PAGEWERK_COM1
  std::string exitServerPassword = "0";   // PAGEWERK_PASSWORD, decimal digits only
  // Drive letter (upper case) to host directory; C is always present.
  std::map<char, std::filesystem::path> drives;
};

// Reads PAGEWERK_COM1, PAGEWERK_PASSWORD and PAGEWERK_DRIVE_A..Z; C defaults to
// startDirectory. Throws std::invalid_argument with a message for the user when
// a setting is unusable (a password that is not decimal digits).
Settings settingsFromEnvironment(const std::filesystem::path& startDirectory);

}  // namespace pagewerk
