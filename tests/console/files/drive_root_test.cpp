// Names resolved below a drive's root: the kernel's way and the walk that
// stands in for it where the kernel has none give the same answer for every
// kind of link, and neither ever reaches a file outside.
#include "console/files/drive_root.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "support/drive_links.hpp"
#include "support/file_text.hpp"
#include "support/test_session.hpp"

namespace pagewerk {
namespace {

using testing::DriveWithLinks;
using testing::TempDir;

// The bytes of the file opened, or the errno of the refusal.
struct Outcome {
  int error = 0;
  std::string bytes;
  bool operator==(const Outcome&) const = default;
};

// Gives the error and the bytes apart, so that an empty file opened and a refusal stay distinct.
// errno is read right after the failed call, before another call can overwrite it. The mode 0644
// counts only for flags with O_CREAT.
Outcome opened(const DriveRoot& root, const std::string& path, int flags) {
  const int descriptor = root.openBeneath(path, flags, 0644);
  if (descriptor < 0) return {errno, {}};
  char buffer[256];
  // A descriptor open for writing only cannot be read, so it counts as opened with no bytes.
  const ssize_t got = (flags & O_ACCMODE) == O_WRONLY ? 0 : ::read(descriptor, buffer, sizeof buffer);
  ::close(descriptor);
  // A failed read gives -1, which must become 0 before the cast or it would turn into a huge
  // length.
  return {0, std::string(buffer, got > 0 ? static_cast<std::size_t>(got) : 0)};
}

struct PathCase {
  const char* path;
  int flags;
  Outcome expected;
};

TEST(DriveRoot, TheKernelAndTheWalkResolveEveryLinkTheSameWayAndNeverLeave) {
  TempDir drive;
  const DriveWithLinks links(drive.path());
  links.link("IN.TXT", "CHAIN.TXT");
  links.link("sub", "INDIR");
  // Two steps: from sub, ../LEAK.TXT lands on a name still inside the drive, and that name is
  // itself a link leading out, so the expected answer is EXDEV.
  links.link("../LEAK.TXT", "sub/BACKOUT.TXT");
  links.link("LOOP", "LOOP");
  links.link("missing.txt", "DANGLING.TXT");
  // OUT.PS shows the order of checks: a plain write follows the link and gets EXDEV, while O_CREAT
  // with O_EXCL stops at the existing link and gets EEXIST. In UP/NEW.PS the link is a middle
  // component, which O_EXCL does not spare from being followed, so it is EXDEV again.
  const PathCase cases[] = {
      {"IN.TXT", O_RDONLY, {0, "inside\r\n"}},
      {"CHAIN.TXT", O_RDONLY, {0, "inside\r\n"}},
      {"INDIR/inside.txt", O_RDONLY, {0, "inside\r\n"}},
      {"sub/../IN.TXT", O_RDONLY, {0, "inside\r\n"}},
      {"LEAK.TXT", O_RDONLY, {EXDEV, {}}},
      {"OUT.PS", O_WRONLY, {EXDEV, {}}},
      {"ABS.TXT", O_RDONLY, {EXDEV, {}}},
      {"UP/secret.txt", O_RDONLY, {EXDEV, {}}},
      {"UP/NEW.PS", O_WRONLY | O_CREAT | O_EXCL, {EXDEV, {}}},
      {"UP", O_PATH, {EXDEV, {}}},
      {"sub/BACKOUT.TXT", O_RDONLY, {EXDEV, {}}},
      {"..", O_RDONLY | O_DIRECTORY, {EXDEV, {}}},
      {"LOOP", O_RDONLY, {ELOOP, {}}},
      {"DANGLING.TXT", O_RDONLY, {ENOENT, {}}},
      {"OUT.PS", O_WRONLY | O_CREAT | O_EXCL, {EEXIST, {}}},
  };
  // Both ways run on the same drive; the cases that could create a file are all expected to fail,
  // so the second pass finds what the first did.
  for (const BeneathResolution resolution : {BeneathResolution::kernel, BeneathResolution::walk}) {
    const DriveRoot root = DriveRoot::open(drive.path(), resolution);
    ASSERT_TRUE(root.isOpen());
    for (const PathCase& c : cases) {
      SCOPED_TRACE(std::string(c.path) + (resolution == BeneathResolution::walk ? " (walk)" : " (kernel)"));
      const Outcome got = opened(root, c.path, c.flags);
      EXPECT_EQ(got.error, c.expected.error) << std::strerror(got.error);
      EXPECT_EQ(got.bytes, c.expected.bytes);
    }
    // The error alone would not show a file made outside before the refusal came back.
    EXPECT_TRUE(links.outsideUnchanged());
  }
}

TEST(DriveRoot, AnOpenWithPathOnlyFollowsALinkInsideToWhatItNames) {
  TempDir drive;
  const DriveWithLinks links(drive.path());
  for (const BeneathResolution resolution : {BeneathResolution::kernel, BeneathResolution::walk}) {
    const DriveRoot root = DriveRoot::open(drive.path(), resolution);
    const int descriptor = root.openBeneath("IN.TXT", O_PATH);
    ASSERT_GE(descriptor, 0);
    // fstat works on an O_PATH descriptor, though read does not; had the open stopped at the link
    // itself, the mode would say symbolic link.
    struct stat status {};
    ASSERT_EQ(::fstat(descriptor, &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    ::close(descriptor);
  }
}

TEST(DriveRoot, AMissingRootIsNotOpen) {
  TempDir drive;
  EXPECT_FALSE(DriveRoot::open(drive.path() / "nowhere").isOpen());
  // The root above is a temporary, already destroyed here, so its destruction must leave errno as
  // the failed open set it.
  EXPECT_EQ(errno, ENOENT);
}

}  // namespace
}  // namespace pagewerk
