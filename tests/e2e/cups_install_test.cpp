// `make install` puts the backend where CUPS finds it: a staged install's
// backend folder, made a cupsd's own, is where `lpinfo -v` lists it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "e2e/cups_e2e.hpp"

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

  // cupsd hands the helper that runs the backends for lpinfo none of its
  // SetEnv settings, so this is the machine's own /dev: whatever serial
  // devices it has, the console is not among them.
  const CupsdProcess cupsd(dir.path(), stagedDir);
  const CommandResult listed = cupsd.client("lpinfo -l -v");
  EXPECT_EQ(listed.status, 0) << listed.output;
  EXPECT_NE(listed.output.find("Device: uri = pagewerk\n        class = network\n"
                               "        info = PostScript printer on a serial device server or TCP port (pagewerk)\n"),
            std::string::npos)
      << listed.output;
  std::istringstream consoles(fileText("/sys/class/tty/console/active") + " console tty");
  for (std::string console; consoles >> console;) {
    EXPECT_EQ(listed.output.find("uri = pagewerk:/dev/" + console + "\n"), std::string::npos) << listed.output;
  }
}

}  // namespace
}  // namespace pagewerk::testing
