#include "console/files/private_directory.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>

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
    ASSERT_NE(start.directory, nullptr) << start.error;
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

TEST(PrivateDirectory, APlaceThatIsNotThereGivesTheHostsError) {
  testing::ScopedVariable tmpdir("TMPDIR", "/nonexistent/pagewerk-test");
  PrivateDirectoryStart start = PrivateDirectory::create("pagewerk-pdf");
  EXPECT_EQ(start.directory, nullptr);
  EXPECT_EQ(start.error, ENOENT);
}

}  // namespace
}  // namespace pagewerk
