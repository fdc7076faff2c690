/*
 * Recognises console devices by device number and opens a device only after that check. Both
 * public checks go through isConsoleDevice, which reads the active list afresh at each call unless
 * the device's type or number already decides. The opening path looks at the device twice, before
 * and after the real open, and reports failure as -1 with errno set.
 */
#include "printer/ports/system_console.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>

#include "console/file_descriptor.hpp"

namespace pagewerk {

std::vector<std::string> consoleNames(std::string_view activeList) {
  std::vector<std::string> names;
  std::istringstream words{std::string(activeList)};
  for (std::string word; words >> word;) names.push_back(word);
  return names;
}

namespace {

// Device numbers are separate for character and block devices, so the type must match too. A
// listed name with no node under /dev matches nothing.
bool sameDevice(const struct stat& device, const std::string& otherPath) {
  struct stat other {};
  return ::stat(otherPath.c_str(), &other) == 0 && S_ISCHR(other.st_mode) && other.st_rdev == device.st_rdev;
}

bool isConsoleDevice(const struct stat& device, const std::string& activeListFile) {
  if (!S_ISCHR(device.st_mode)) return false;
  // /dev/tty (5,0) is whoever runs the program, /dev/console (5,1) the kernel's.
  if (major(device.st_rdev) == 5 && minor(device.st_rdev) <= 1) return true;
  std::ifstream list(activeListFile);
  std::stringstream text;
  text << list.rdbuf();
  // A list that cannot be opened yields no names, leaving just the two fixed devices above as
  // consoles.
  for (const std::string& name : consoleNames(text.str())) {
    if (sameDevice(device, "/dev/" + name)) return true;
  }
  return false;
}

bool sameFile(const struct stat& one, const struct stat& other) {
  return one.st_dev == other.st_dev && one.st_ino == other.st_ino && one.st_rdev == other.st_rdev;
}

}  // namespace

bool namesSystemConsole(const std::string& devicePath, const std::string& activeListFile) {
  struct stat device {};
  return ::stat(devicePath.c_str(), &device) == 0 && isConsoleDevice(device, activeListFile);
}

int openUnlessSystemConsole(const std::string& devicePath, int flags, const std::string& activeListFile) {
  // O_PATH: the one look at the name; no driver is opened by it.
  FileDescriptor located(::open(devicePath.c_str(), O_PATH | O_CLOEXEC));
  if (located.get() < 0) return -1;
  struct stat seen {};
  if (::fstat(located.get(), &seen) != 0 || isConsoleDevice(seen, activeListFile)) {
    located.reset();  // before errno is set: close must not change it
    errno = ENODEV;
    return -1;
  }
  // The device just checked, whatever the name points at by now.
  const std::string throughDescriptor = "/proc/self/fd/" + std::to_string(located.get());
  FileDescriptor opened(::open(throughDescriptor.c_str(), flags));
  // Saved before located is closed, since close may overwrite the errno of a failed open.
  const int error = errno;
  located.reset();
  if (opened.get() < 0) {
    errno = error;
    return -1;
  }
  struct stat now {};
  if (::fstat(opened.get(), &now) != 0 || !sameFile(now, seen) || isConsoleDevice(now, activeListFile)) {
    opened.reset();
    errno = ENODEV;
    return -1;
  }
  // Gives up ownership: the caller must close the descriptor, which would otherwise be closed on
  // return.
  return opened.release();
}

}  // namespace pagewerk
