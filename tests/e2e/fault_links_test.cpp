// Symbolic links planted in a drive, met through the real binary with
// scripted keys: links that lead out are refused (error 75) as an input, as
// an output and as a PostScript file to send, the listing leaves them out,
// a link inside works, and no file outside is read into the output, changed
// or created.
#include <gtest/gtest.h>

#include <string>

#include "e2e/scripted_run.hpp"
#include "support/drive_links.hpp"

namespace pagewerk::testing {
namespace {

struct LinkRun {
  const char* what;
  std::string keys;
  std::string shown;    // in the transcript
  std::string notShown;  // nowhere in it (empty: no such check)
};

TEST(FaultLinks, LinksOutOfTheDriveAreRefusedEverywhereAndNothingOutsideChanges) {
  const std::string refused = "Error number  75  reported";
  const LinkRun runs[] = {
      {"input, relative link out", "1\rLEAK.TXT\r", "filename: LEAK.TXT\n" + refused, "the secret"},
      {"input, absolute link out", "1\rABS.TXT\r", "filename: ABS.TXT\n" + refused, "absolute link"},
      {"input, link to an outside directory", "1\rUP\\SECRET.TXT\r", "filename: UP\\SECRET.TXT\n" + refused, ""},
      {"input, link inside", "1\rIN.TXT\r", "filename: IN.TXT\nOutput file name ?", ""},
      {"output, relative link out", "1\rIN.TXT\rOUT.PS\r1\r", "Path/File access error in line", ""},
      {"output, absolute link out", "1\rIN.TXT\rABS.TXT\r1\r", "Path/File access error in line", ""},
      {"output, new file in an outside directory", "1\rIN.TXT\rUP\\NEW.PS\r1\r", "Path/File access error in line",
       ""},
      {"output, link inside", "1\rIN.TXT\rIN.PS\r1\r5\r", "Output file name ? IN.PS\n", "error"},
      {"PostScript to send, relative link out", "3\rLEAK.TXT\r", "filename: LEAK.TXT\n" + refused, ""},
      {"PostScript to send, absolute link out", "3\rABS.TXT\r", "filename: ABS.TXT\n" + refused, ""},
      {"listing", "1\rNONE.TXT\r*.*\r", "IN      .PS       IN      .TXT", "LEAK"},
      {"listing of an outside directory", "1\rNONE.TXT\rUP\\*.*\r", "list: UP\\*.*\nC:\\\n" + refused, "SECRET"},
  };
  for (const LinkRun& run : runs) {
    SCOPED_TRACE(run.what);
    TempDir dir;
    const DriveWithLinks drive(dir.path());
    dir.write("sub/inside.ps", "old");
    drive.link("sub/inside.ps", "IN.PS");
    const ScriptedRun done = runScripted(dir.path(), run.keys, dir.path() / "no-printer");
    EXPECT_EQ(done.status, 0);
    EXPECT_NE(done.transcript.find(run.shown), std::string::npos) << done.transcript;
    if (!run.notShown.empty()) {
      EXPECT_EQ(done.transcript.find(run.notShown), std::string::npos) << done.transcript;
    }
    EXPECT_TRUE(drive.outsideUnchanged());
    EXPECT_FALSE(std::filesystem::exists(drive.outside.path() / "NEW.PS"));
  }
}

TEST(FaultLinks, AConversionOntoALinkInsideWritesTheFileItNames) {
  TempDir dir;
  const DriveWithLinks drive(dir.path());
  dir.write("sub/inside.ps", "old");
  drive.link("sub/inside.ps", "IN.PS");
  const ScriptedRun done = runScripted(dir.path(), "1\rIN.TXT\rIN.PS\r1\r5\r", dir.path() / "no-printer");
  EXPECT_EQ(done.status, 0);
  const std::string written = dir.read("sub/inside.ps");
  EXPECT_NE(written.find("(inside) showline"), std::string::npos) << written;
  EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "IN.PS"));
}

}  // namespace
}  // namespace pagewerk::testing
