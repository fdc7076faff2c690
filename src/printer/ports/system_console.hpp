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

// open(2) of devicePath with flags, unless it is a system console: one of
// the listed consoles, /dev/console or /dev/tty, compared by device number so
// that another name for the same device (a link, another node) is caught too.
// A console gives -1 with errno ENODEV, and its driver is never opened. The name is
// looked up once (O_PATH, which opens no driver), that very device is checked
// and then opened through its descriptor, so a link switched meanwhile cannot
// lead the open elsewhere; the opened descriptor is checked again.
// Whether devicePath (after its links) is one of those consoles; the device
// is looked at, never opened. False for a name that leads nowhere.
bool namesSystemConsole(const std::string& devicePath, const std::string& activeListFile = activeConsolesFile);

int openUnlessSystemConsole(const std::string& devicePath, int flags,
                            const std::string& activeListFile = activeConsolesFile);

}  // namespace pagewerk
