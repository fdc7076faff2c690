#pragma once
// The devices the kernel writes its console to. A print job must never go
// into one of them, so the printer line treats such a device as absent.

#include <string>
#include <string_view>
#include <vector>

namespace pagewerk {

inline constexpr const char* activeConsolesFile = "/sys/class/tty/console/active";

// The device names in the kernel's list ("tty0 ttyS0\n" gives tty0, ttyS0).
std::vector<std::string> consoleNames(std::string_view activeList);

// True when devicePath (after symbolic links) is one of the listed consoles,
// /dev/console, or /dev/tty, compared by device number so that another name
// for the same device is caught too.
bool isSystemConsole(const std::string& devicePath, const std::string& activeListFile = activeConsolesFile);

}  // namespace pagewerk
