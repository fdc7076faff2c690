// A disk that fills up while the PostScript file is written: the program ends
// with "Disk full", the input stays as it was, and the output keeps a true
// prefix of what a whole conversion writes (the bytes that did not fit are
// lost, nothing else). The small disk is a tmpfs, so the test needs root.
#include <gtest/gtest.h>

#include <string>

#include "e2e/fault_runs.hpp"
#include "support/mounted_tmpfs.hpp"
#include "support/printer_job_bytes.hpp"

namespace pagewerk::testing {
namespace {

using namespace std::chrono_literals;

TEST(FaultDiskFull, AConversionThatFillsTheDiskEndsWithDiskFullAndKeepsAPrefix) {
  MountedTmpfs small("64k");
  if (!small.mounted()) GTEST_SKIP() << small.skipReason();
  TempDir dir;
  // About 120 KB of PostScript: twice what the disk holds.
  const std::string text = numberedFile(5000);
  dir.write("long.txt", text);

  RunningProgram whole(dir.path(), dir.path() / "no-printer");
  whole.type("1\rLONG.TXT\rWHOLE.PS\r1\r5\r");
  ASSERT_EQ(whole.waitForExit(10s), 0) << lastOf(whole.transcript());
  const std::string complete = dir.read("WHOLE.PS");
  ASSERT_GT(complete.size(), 100'000u);

  RunningProgram filling(dir.path(), dir.path() / "no-printer", {{"PAGEWERK_DRIVE_D", small.path().string()}});
  filling.type("1\rLONG.TXT\rD:OUT.PS\r1\r5\r");
  EXPECT_EQ(filling.waitForExit(10s), 0) << lastOf(filling.transcript());
  const std::string transcript = filling.transcript();
  EXPECT_NE(transcript.find("\nDisk full in line 0 of module PAGEWERK at address "), std::string::npos)
      << lastOf(transcript);
  EXPECT_EQ(transcript.find("Terminate the program", transcript.find("FILE BEING WRITTEN")), std::string::npos)
      << "the program went on to the menu after a full disk";

  const std::string written = fileText(small.path() / "OUT.PS");
  EXPECT_GT(written.size(), 0u);
  EXPECT_LE(written.size(), 64u * 1024);
  EXPECT_EQ(complete.compare(0, written.size(), written), 0) << "the bytes kept are not a prefix of the whole output";
  EXPECT_EQ(dir.read("long.txt"), text);
}

}  // namespace
}  // namespace pagewerk::testing
