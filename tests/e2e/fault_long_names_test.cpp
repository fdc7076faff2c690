// Settings that name a place the host cannot even look up: a drive setting
// or a serial device path too long as a whole or in one component, links in
// a loop, a host name or one part of it over the resolver's limits. Each
// must get the answer that says what happened (the drive is not ready, the
// device is not there, the host name is too long), not an access or
// input/output error that sends the user looking for a fault elsewhere.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "e2e/fault_runs.hpp"

namespace pagewerk::testing {
namespace {

// Longer than PATH_MAX (4096) though every component of it exists.
std::string tooLongPath(const std::filesystem::path& existing) {
  std::string path = existing.string();
  while (path.size() <= 5000) path += "/.";
  return path;
}

// A component over NAME_MAX (255).
std::string tooLongComponent(const std::filesystem::path& existing) {
  return (existing / std::string(300, 'n')).string();
}

std::string loopingLink(const TempDir& dir) {
  std::filesystem::create_symlink("loop", dir.path() / "loop");
  return (dir.path() / "loop").string();
}

struct PlaceCase {
  const char* name;
  std::string (*value)(const TempDir&);
};

// Host paths that cannot even be looked up.
const PlaceCase unreachablePlaces[] = {
    {"5000 characters", [](const TempDir& d) { return tooLongPath(d.path()); }},
    {"a component of 300 characters", [](const TempDir& d) { return tooLongComponent(d.path()); }},
    {"links in a loop", loopingLink},
};

struct Outcome {
  int status = -1;
  std::string transcript;
  std::string errors;
};

// The program in dir with one more setting, the keys typed, then the end.
Outcome runWith(const TempDir& dir, const std::string& com1, const std::string& variable, const std::string& value,
                const std::string& keys) {
  dir.write("keys", keys);
  const std::string setting = variable.empty() ? "" : variable + "=" + shellQuoted(value) + " ";
  const int raw = std::system(scriptedCommand(dir.path(), com1, setting, "< keys > transcript", 30).c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, fileText(dir.path() / "transcript"),
          fileText(dir.path() / "errors")};
}

TEST(FaultLongNames, ADriveSettingThatNamesNoDirectoryIsADriveNotReady) {
  std::vector<PlaceCase> cases(std::begin(unreachablePlaces), std::end(unreachablePlaces));
  cases.push_back({"a directory that is not there", [](const TempDir& d) { return (d.path() / "gone").string(); }});
  cases.push_back({"a file", [](const TempDir& d) { return d.write("plain", "x").string(); }});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write("x.txt", "x\r\n");
    // The name, then a listing of the same drive: both reach its root.
    const Outcome run = runWith(dir, dir.path() / "no-printer", "PAGEWERK_DRIVE_D", c.value(dir),
                                "1\rD:X.TXT\rD:*.*\r");
    EXPECT_EQ(run.status, 0) << lastOf(run.transcript);
    EXPECT_NE(run.transcript.find("filename: D:X.TXT\nDrive not ready\n"), std::string::npos)
        << lastOf(run.transcript);
    EXPECT_NE(run.transcript.find("list: D:*.*\nDrive not ready\n"), std::string::npos) << lastOf(run.transcript);
    EXPECT_EQ(run.transcript.find("Error number"), std::string::npos) << lastOf(run.transcript);
  }
}

TEST(FaultLongNames, ADevicePathTheHostCannotLookUpIsNoSerialPort) {
  for (const PlaceCase& c : unreachablePlaces) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const Outcome run = runWith(dir, c.value(dir), "", "", "4\r\r");
    EXPECT_EQ(run.status, 0) << lastOf(run.transcript);
    EXPECT_NE(run.transcript.find("Error number  68  reported\nUnexpected error. What have you done? Press return\n"),
              std::string::npos)
        << lastOf(run.transcript);
  }
}

TEST(FaultLongNames, AHostNameOverTheResolversLimitsIsRefusedAtStartSayingSo) {
  const struct {
    std::string setting;
    std::string reason;
  } cases[] = {
      {"socket://" + std::string(300, 'h') + ":9100", "the host name is 300 characters long; a host name has at most 253"},
      {"rfc2217://print." + std::string(64, 'l') + ".example:2217",
       "the part \"" + std::string(64, 'l') + "\" of the host name is 64 characters long; each part between dots has "
       "at most 63"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting.substr(0, 30));
    TempDir dir;
    const Outcome run = runWith(dir, c.setting, "", "", "5\r");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.transcript, "") << "the program started";
    EXPECT_EQ(run.errors, "pagewerk: PAGEWERK_COM1 must be a device path, rfc2217://HOST:PORT or socket://HOST:PORT: " +
                              c.reason + ".\n");
  }
}

}  // namespace
}  // namespace pagewerk::testing
