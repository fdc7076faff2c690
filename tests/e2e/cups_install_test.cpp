// `make install` puts the backend where CUPS finds it: a staged install's
// backend folder, made a cupsd's own, is where `lpinfo -v` lists it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "e2e/cups_e2e.hpp"
#include "support/test_pty.hpp"

namespace pagewerk::testing {
namespace {

TEST(CupsInstall, TheStagedBackendIsOnlyItsOwnersAndLpinfoFindsIt) {
  const std::string backendDir = PAGEWERK_CUPS_BACKEND_DIR;
  if (backendDir.empty()) GTEST_SKIP() << "the build found no CUPS";
  const TempDir dir;
  const fs::path stage = dir.path() / "stage";
  const CommandResult installed =
      runCommand("env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -s -C " + shellQuoted(PAGEWERK_SOURCE_DIR) +
                 " install CONFIGURE=: BUILD=" + shellQuoted(PAGEWERK_BUILD_DIR) + " PREFIX=/opt/pw DESTDIR=" +
                 shellQuoted(stage.string()));
  ASSERT_EQ(installed.status, 0) << installed.output;
  const fs::path stagedDir = stage / fs::path(backendDir).relative_path();
  struct stat backend {};
  ASSERT_EQ(::stat((stagedDir / "pagewerk").c_str(), &backend), 0);
  EXPECT_EQ(backend.st_mode & 07777, 0700u);
  EXPECT_EQ(backend.st_uid, ::geteuid());

  // The backend as lpinfo runs it, on a prepared device folder: a by-id
  // link to a pseudo-terminal, and the console under a serial port's name.
  const fs::path devices = dir.path() / "dev";
  fs::create_directories(devices / "serial" / "by-id");
  TestPty adapter(TestPty::Slave::openedByName);
  ASSERT_TRUE(adapter.ok());
  const fs::path byId = devices / "serial/by-id/usb-Acme_Laser_A1-if00-port0";
  fs::create_symlink(adapter.slavePath(), byId);
  fs::create_symlink("/dev/console", devices / "ttyS0");
  const CupsdProcess cupsd(dir.path(), stagedDir, {"PAGEWERK_CUPS_DEVICE_FOLDER=" + devices.string()});
  const CommandResult listed = cupsd.client("lpinfo -l -v");
  EXPECT_EQ(listed.status, 0) << listed.output;
  EXPECT_NE(listed.output.find("Device: uri = pagewerk:" + byId.string() + "\n        class = serial\n"
                               "        info = PostScript printer on " + byId.string() + " (pagewerk)\n"),
            std::string::npos)
      << listed.output;
  EXPECT_NE(listed.output.find("Device: uri = pagewerk\n        class = network\n"
                               "        info = PostScript printer on a serial device server or TCP port (pagewerk)\n"),
            std::string::npos)
      << listed.output;
  EXPECT_EQ(listed.output.find("ttyS0"), std::string::npos) << listed.output;
}

}  // namespace
}  // namespace pagewerk::testing
