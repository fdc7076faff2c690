/*
 * Decides whether a path leads to a kernel console by comparing character-device numbers instead
 * of names. isSystemConsole resolves the path, tests two fixed device numbers, then looks up each
 * name from the kernel's list under /dev.
 */
#include "printer/system_console.hpp"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <fstream>
#include <sstream>

namespace pagewerk {

std::vector<std::string> consoleNames(std::string_view activeList) {
  std::vector<std::string> names;
  std::istringstream words{std::string(activeList)};
  for (std::string word; words >> word;) names.push_back(word);
  return names;
}

namespace {

bool sameDevice(const struct stat& device, const std::string& otherPath) {
  struct stat other {};
  return ::stat(otherPath.c_str(), &other) == 0 && S_ISCHR(other.st_mode) && other.st_rdev == device.st_rdev;
}

}  // namespace

bool isSystemConsole(const std::string& devicePath, const std::string& activeListFile) {
  struct stat device {};
  if (::stat(devicePath.c_str(), &device) != 0 || !S_ISCHR(device.st_mode)) return false;
  // /dev/tty (5,0) is whoever runs the program, /dev/console (5,1) the kernel's.
  if (major(device.st_rdev) == 5 && minor(device.st_rdev) <= 1) return true;
  // A list that cannot be opened leaves the text empty, so no names are compared and the result is
  // false.
  std::ifstream list(activeListFile);
  std::stringstream text;
  text << list.rdbuf();
  for (const std::string& name : consoleNames(text.str())) {
    if (sameDevice(device, "/dev/" + name)) return true;
  }
  return false;
}

}  // namespace pagewerk
