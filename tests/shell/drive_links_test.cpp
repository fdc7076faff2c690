// Symbolic links in a drive: one that stays inside keeps working, one that
// leads out (relative with "..", absolute, or a directory elsewhere with a
// new file asked for in it) is refused as an access error in every file mode
// and left out of the listing, and nothing outside is read, changed or made.
#include <gtest/gtest.h>

#include <string>

#include "console/files/channels.hpp"
#include "console/session.hpp"
#include "shell/file_listing.hpp"
#include "support/drive_links.hpp"
#include "support/failure_of.hpp"
#include "support/test_session.hpp"

namespace pagewerk {
namespace {

using testing::DriveWithLinks;
using testing::failureOf;
using testing::TestSession;

struct LinkCase {
  const char* what;
  const char* inputName;   // an existing file through the link
  const char* outputName;  // for output and binary
  const char* mask;        // for the listing
  std::int16_t open;       // input, output and binary alike
  std::int16_t listing;
};

const LinkCase linkCases[] = {
    {"relative link out", "LEAK.TXT", "OUT.PS", "LEAK.TXT", 75, 53},
    {"absolute link out", "ABS.TXT", "ABS.TXT", "ABS.TXT", 75, 53},
    {"link to an outside directory, new file in it", "UP\\SECRET.TXT", "UP\\NEW.PS", "UP\\*.*", 75, 75},
    {"link that stays inside", "IN.TXT", "IN.TXT", "IN.TXT", 0, 0},
};

TEST(DriveLinks, LinksOutAreRefusedInEveryModeAndTheListingLinksInsideWork) {
  for (const LinkCase& c : linkCases) {
    SCOPED_TRACE(c.what);
    TestSession t;
    const DriveWithLinks drive(t.drive.path());
    const auto opened = [&](const char* name, ChannelMode mode) {
      const std::int16_t number = failureOf([&] { openChannel(*t, name, 1, -1, mode); });
      closeChannel(*t, {});
      return number;
    };
    EXPECT_EQ(opened(c.inputName, ChannelMode::input), c.open) << "input";
    EXPECT_EQ(opened(c.outputName, ChannelMode::output), c.open) << "output";
    EXPECT_EQ(opened(c.outputName, ChannelMode::binary), c.open) << "binary";
    EXPECT_EQ(failureOf([&] { listFiles(*t, c.mask); }), c.listing);
    EXPECT_TRUE(drive.outsideUnchanged());
  }
}

TEST(DriveLinks, TheWholeListingShowsWhatCanBeOpenedOnly) {
  TestSession t;
  const DriveWithLinks drive(t.drive.path());
  listFiles(*t, "*.*");
  t->present();
  const std::string shown = t.terminal.text();
  EXPECT_NE(shown.find("IN      .TXT"), std::string::npos) << shown;
  EXPECT_NE(shown.find("SUB         <DIR>"), std::string::npos) << shown;
  for (const char* hidden : {"LEAK", "OUT     .PS", "ABS", "UP "}) {
    EXPECT_EQ(shown.find(hidden), std::string::npos) << hidden << " in\n" << shown;
  }
}

TEST(DriveLinks, AnOutputThroughALinkInsideWritesTheFileItNames) {
  TestSession t;
  const DriveWithLinks drive(t.drive.path());
  openChannel(*t, "IN.TXT", 1, -1, ChannelMode::output);
  putText(*t, 1, "written");
  closeChannel(*t, {});
  EXPECT_EQ(t.drive.read("sub/inside.txt"), "written");
  EXPECT_TRUE(drive.outsideUnchanged());
}

}  // namespace
}  // namespace pagewerk
