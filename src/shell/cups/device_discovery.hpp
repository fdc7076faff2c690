#pragma once
// What the backend offers CUPS when it is run without arguments: the serial
// devices of the device folder, each once, by the stable name udev gives it
// (serial/by-id, then serial/by-path) where there is one, and by its kernel
// name otherwise. Nothing is opened: a device is judged by what stat and
// sysfs say of it, so that no driver, and least of all the system
// console's, is woken by a look for printers.

#include <filesystem>
#include <string>
#include <vector>

#include "printer/ports/system_console.hpp"

namespace pagewerk {

struct DiscoveryPlaces {
  std::filesystem::path devices = "/dev";
  // sysfs's devices by number (MAJOR:MINOR), where a serial port without
  // hardware behind it says so.
  std::filesystem::path characterDevices = "/sys/dev/char";
  std::string activeConsoles = activeConsolesFile;
};

// The device paths to offer, in that order: the by-id names, the by-path
// names of devices without one, then the kernel names of the rest.
std::vector<std::filesystem::path> discoverSerialDevices(const DiscoveryPlaces& places);

// CUPS's line for one device: class, URI, make and model, and description.
std::string discoveryLine(const std::filesystem::path& device);

// The line for the network forms, which nothing can find by looking: CUPS
// offers the scheme, and the user writes the rest of the URI.
std::string networkDiscoveryLine();

}  // namespace pagewerk
