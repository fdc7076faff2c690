#include "console/files/private_directory.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>

#include "support/file_text.hpp"
#include "support/scoped_variable.hpp"
#include "support/test_session.hpp"

namespace pagewerk {
namespace {

namespace fs = std::filesystem;

TEST(PrivateDirectory, OnlyTheUserEntersItAndItGoesWithEverythingInIt) {
  testing::TempDir temporary;
  testing::TempDir outside;
  const auto kept = outside.write("kept.txt", "not ours");
  testing::ScopedVariable tmpdir("TMPDIR", temporary.path().string());
  fs::path made;
  {
    PrivateDirectoryStart start = PrivateDirectory::create("pagewerk-pdf");
    ASSERT_NE(start.directory, nullptr) << start.reason;
    made = start.directory->path();
    EXPECT_EQ(made.parent_path(), temporary.path());
    EXPECT_TRUE(made.filename().string().starts_with("pagewerk-pdf-"));
    struct stat status {};
    ASSERT_EQ(::stat(made.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0700u);
    std::ofstream(made / "input.pdf") << "%PDF-";
    fs::create_directory(made / "inner");
    std::ofstream(made / "inner" / "output.ps") << "%!PS";
    // A link out of it goes, what it points at stays.
    fs::create_symlink(outside.path(), made / "link");
  }
  EXPECT_FALSE(fs::exists(made));
  EXPECT_TRUE(fs::is_empty(temporary.path()));
  EXPECT_TRUE(fs::exists(kept));
}

TEST(PrivateDirectory, APlaceThatIsNotThereIsNamedInTheReason) {
  testing::ScopedVariable tmpdir("TMPDIR", "/nonexistent/pagewerk-test");
  PrivateDirectoryStart start = PrivateDirectory::create("pagewerk-pdf");
  EXPECT_EQ(start.directory, nullptr);
  EXPECT_EQ(start.error, ENOENT);
  EXPECT_EQ(start.reason, "the directory TMPDIR names, /nonexistent/pagewerk-test, does not exist");
}

// Where others may write and no sticky bit keeps them off our entries, they
// could rename the private directory away and put a link in its place.
TEST(PrivateDirectory, ATemporaryPlaceOthersMayWriteWithoutTheStickyBitIsRefused) {
  const struct {
    mode_t mode;
    bool taken;
  } cases[] = {{0777, false}, {0770, false}, {0757, false}, {01777, true}, {0755, true}, {0700, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    testing::TempDir temporary;
    ASSERT_EQ(::chmod(temporary.path().c_str(), c.mode), 0);
    testing::ScopedVariable tmpdir("TMPDIR", temporary.path().string());
    PrivateDirectoryStart start = PrivateDirectory::create("pagewerk-pdf");
    EXPECT_EQ(start.directory != nullptr, c.taken) << start.reason;
    if (!c.taken) {
      EXPECT_NE(start.reason.find("may be written by others and has no sticky bit"), std::string::npos)
          << start.reason;
      EXPECT_TRUE(fs::is_empty(temporary.path()));
    }
    ::chmod(temporary.path().c_str(), 0700);
  }
}

// The private directory swapped for a link after it was made: its files are
// still made in it, never through the link, and the removal touches nothing
// the link leads to.
TEST(PrivateDirectory, ADirectorySwappedForALinkIsStillReachedByItsDescriptor) {
  testing::TempDir temporary;
  testing::TempDir outside;
  const auto victim = outside.write("output.ps", "the victim's own");
  testing::ScopedVariable tmpdir("TMPDIR", temporary.path().string());
  PrivateDirectoryStart start = PrivateDirectory::create("pagewerk-pdf");
  ASSERT_NE(start.directory, nullptr) << start.reason;
  const fs::path made = start.directory->path();
  const fs::path movedAway = temporary.path() / "moved";
  fs::rename(made, movedAway);
  fs::create_directory_symlink(outside.path(), made);
  {
    FileDescriptor file = start.directory->createFile("output.ps", O_WRONLY);
    ASSERT_GE(file.get(), 0);
    ASSERT_EQ(::write(file.get(), "ours", 4), 4);
  }
  EXPECT_EQ(testing::fileText(victim), "the victim's own");
  EXPECT_EQ(testing::fileText(movedAway / "output.ps"), "ours");
  // A name that is a link inside the directory is not followed either.
  fs::create_symlink(victim, movedAway / "planted");
  EXPECT_LT(start.directory->openFile("planted", O_RDONLY).get(), 0);
  EXPECT_LT(start.directory->createFile("planted", O_WRONLY).get(), 0);
  start.directory.reset();
  EXPECT_EQ(testing::fileText(victim), "the victim's own");
  EXPECT_TRUE(fs::exists(victim));
  EXPECT_TRUE(fs::is_empty(movedAway));
}

}  // namespace
}  // namespace pagewerk
