// The devices the backend offers: a prepared device folder of links to
// pseudo-terminals stands for /dev, a folder of the test's own for sysfs.
#include "shell/cups/device_discovery.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "support/test_pty.hpp"
#include "support/test_session.hpp"

namespace pagewerk {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::TestPty;

// What sysfs says of a serial port: its UART type, 0 when no chip is there.
void writeUartType(const fs::path& characterDevices, const std::string& device, int type) {
  struct stat seen {};
  ASSERT_EQ(::stat(device.c_str(), &seen), 0);
  const fs::path folder = characterDevices / (std::to_string(major(seen.st_rdev)) + ":" + std::to_string(minor(seen.st_rdev)));
  fs::create_directories(folder);
  std::ofstream(folder / "type") << type << "\n";
}

TEST(DeviceDiscovery, EachDeviceOnceByItsStableNameAndNeverTheConsole) {
  TempDir dir;
  std::vector<std::unique_ptr<TestPty>> ptys;
  for (int i = 0; i < 5; ++i) ptys.push_back(std::make_unique<TestPty>(TestPty::Slave::openedByName));
  for (const auto& pty : ptys) ASSERT_TRUE(pty->ok());
  const fs::path devices = dir.path() / "dev";
  const fs::path sys = dir.path() / "sys";
  fs::create_directories(devices / "serial" / "by-id");
  fs::create_directories(devices / "serial" / "by-path");
  const auto link = [&](const std::string& name, const fs::path& target) { fs::create_symlink(target, devices / name); };
  // One adapter under three names.
  link("serial/by-id/usb-Acme_Laser_A1B2-if00-port0", ptys[0]->slavePath());
  link("serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0", ptys[0]->slavePath());
  link("ttyUSB0", ptys[0]->slavePath());
  // A board's port with a path only, and a modem with a kernel name only.
  link("serial/by-path/platform-serial8250-port1", ptys[1]->slavePath());
  link("ttyACM3", ptys[2]->slavePath());
  // A UART slot without a chip, and one with.
  link("ttyS5", ptys[3]->slavePath());
  writeUartType(sys, ptys[3]->slavePath(), 0);
  link("ttyS6", ptys[4]->slavePath());
  writeUartType(sys, ptys[4]->slavePath(), 4);
  // The consoles, under the names of serial ports and of a by-id link.
  link("ttyS0", "/dev/console");
  link("ttyS1", "/dev/tty");
  link("serial/by-id/usb-Console_Cable-port0", "/dev/console");
  // Not serial ports: a virtual console's name, a file, a link to nowhere.
  link("tty1", ptys[2]->slavePath());
  std::ofstream(devices / "ttyUSB7") << "not a device";
  link("ttyUSB8", dir.path() / "gone");

  DiscoveryPlaces places;
  places.devices = devices;
  places.characterDevices = sys;
  const std::vector<fs::path> expected = {
      devices / "serial/by-id/usb-Acme_Laser_A1B2-if00-port0",
      devices / "serial/by-path/platform-serial8250-port1",
      devices / "ttyACM3",
      devices / "ttyS6",
  };
  EXPECT_EQ(discoverSerialDevices(places), expected);
}

TEST(DeviceDiscovery, AFolderWithoutSerialDevicesOffersNone) {
  TempDir dir;
  DiscoveryPlaces places;
  places.devices = dir.path();
  places.characterDevices = dir.path() / "sys";
  EXPECT_TRUE(discoverSerialDevices(places).empty());
  places.devices = dir.path() / "missing";
  EXPECT_TRUE(discoverSerialDevices(places).empty());
}

TEST(DeviceDiscovery, TheLinesInCupsForm) {
  EXPECT_EQ(discoveryLine("/dev/serial/by-id/usb-Acme_Laser-port0"),
            "serial pagewerk:/dev/serial/by-id/usb-Acme_Laser-port0 \"Unknown\" "
            "\"PostScript printer on /dev/serial/by-id/usb-Acme_Laser-port0 (pagewerk)\"");
  // A quote in a name would end CUPS's field early.
  EXPECT_EQ(discoveryLine("/dev/a \"b\""),
            "serial pagewerk:/dev/a%20%22b%22 \"Unknown\" \"PostScript printer on /dev/a%20%22b%22 (pagewerk)\"");
  EXPECT_EQ(networkDiscoveryLine().rfind("network pagewerk \"Unknown\" \"", 0), 0u);
}

}  // namespace
}  // namespace pagewerk
