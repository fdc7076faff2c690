#include "shell/cups/device_discovery.hpp"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <set>
#include <string_view>

#include "shell/cups/device_uri.hpp"

namespace pagewerk {

namespace {

// The kernel's names of serial ports a printer may hang on: the UARTs, USB
// adapters and modems, the ports of ARM boards, Bluetooth's serial ports.
// Virtual consoles (tty0, tty1, ...) and pseudo-terminals are none of these.
constexpr std::array<std::string_view, 9> kernelPrefixes = {"ttyS", "ttyUSB", "ttyACM", "ttyAMA", "ttySAC",
                                                            "ttyO", "ttymxc", "ttyXRUSB", "rfcomm"};

bool hasKernelName(const std::string& name) {
  return std::any_of(kernelPrefixes.begin(), kernelPrefixes.end(), [&](std::string_view prefix) {
    if (!name.starts_with(prefix) || name.size() == prefix.size()) return false;
    return std::all_of(name.begin() + static_cast<long>(prefix.size()), name.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
  });
}

// A UART slot the kernel keeps whether or not a chip answers at it: its
// sysfs "type" is 0 (unknown) when nothing is there. Only serial ports have
// the attribute, so any other device passes.
bool isEmptyUartSlot(const struct stat& device, const DiscoveryPlaces& places) {
  const std::string number = std::to_string(major(device.st_rdev)) + ":" + std::to_string(minor(device.st_rdev));
  std::ifstream type(places.characterDevices / number / "type");
  int value = -1;
  return type >> value && value == 0;
}

std::vector<std::filesystem::path> entriesOf(const std::filesystem::path& folder, bool kernelNamesOnly) {
  std::vector<std::filesystem::path> entries;
  std::error_code failed;
  for (std::filesystem::directory_iterator entry(folder, failed), end; !failed && entry != end; entry.increment(failed)) {
    if (!kernelNamesOnly || hasKernelName(entry->path().filename().string())) entries.push_back(entry->path());
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

}  // namespace

std::vector<std::filesystem::path> discoverSerialDevices(const DiscoveryPlaces& places) {
  std::vector<std::filesystem::path> found;
  std::set<dev_t> seen;
  const auto offer = [&](const std::vector<std::filesystem::path>& candidates) {
    for (const auto& candidate : candidates) {
      struct stat device {};
      if (::stat(candidate.c_str(), &device) != 0 || !S_ISCHR(device.st_mode)) continue;
      if (seen.count(device.st_rdev) != 0) continue;
      if (namesSystemConsole(candidate.string(), places.activeConsoles) || isEmptyUartSlot(device, places)) continue;
      seen.insert(device.st_rdev);
      found.push_back(candidate);
    }
  };
  offer(entriesOf(places.devices / "serial" / "by-id", false));
  offer(entriesOf(places.devices / "serial" / "by-path", false));
  offer(entriesOf(places.devices, true));
  return found;
}

std::string discoveryLine(const std::filesystem::path& device) {
  return "serial " + std::string(deviceUriScheme) + ":" + encodedDevicePath(device.string()) +
         " \"Unknown\" \"PostScript printer on " + encodedDevicePath(device.string()) + " (pagewerk)\"";
}

std::string networkDiscoveryLine() {
  return "network " + std::string(deviceUriScheme) +
         " \"Unknown\" \"PostScript printer on a serial device server or TCP port (pagewerk)\"";
}

}  // namespace pagewerk
