// The input-file selection read back from the test terminal: a good name, a
// failed one with its trap message, the listing by mask, and a cancel.
#include "shell/input_file_selection.hpp"

#include <sys/statvfs.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>

#include "console/files/channels.hpp"
#include "console/session.hpp"
#include "shell/file_listing.hpp"
#include "support/mounted_tmpfs.hpp"
#include "support/test_session.hpp"

namespace pagewerk {
namespace {

using testing::TestSession;

// Types the whole script ahead, runs the selection and returns its result. It also checks what
// each outcome must leave behind: every key used, the error trap disarmed and its last error
// cleared, and channel 1 free again. A script with one answer too many therefore fails here.
std::string select(TestSession& t, const std::string& keys) {
  t.terminal.type(keys);
  // A start value that is neither a name from the tests nor empty, so a cancel, which gives "",
  // differs from a result that was never set.
  std::string result = "untouched";
  selectInputFile(*t, result);
  EXPECT_EQ(t.terminal.keysLeft(), 0u);
  EXPECT_FALSE(t->trap.armed);
  EXPECT_EQ(t->trap.lastError, 0);
  EXPECT_EQ(freeChannel(*t), 1);
  return result;
}

// The entries of the listing rows, each 18 characters wide.
std::set<std::string> entriesOn(const std::vector<std::string>& rows) {
  // A set, because the order in which a directory yields its files is not fixed.
  std::set<std::string> entries;
  for (const std::string& row : rows) {
    // The terminal's rows come without trailing blanks, so a row is filled up to four entries of
    // 18, 72 characters. "LETTER  .TXT" has 12 and gets 60 more. The min keeps the unsigned
    // subtraction from wrapping on a longer row.
    const std::string full = row + std::string(72 - std::min<std::size_t>(row.size(), 72), ' ');
    for (std::size_t at = 0; at + 18 <= full.size(); at += 18) {
      const std::string entry = full.substr(at, 18);
      if (entry != std::string(18, ' ')) entries.insert(entry);
    }
  }
  return entries;
}

std::uint64_t freeBytesOf(const std::filesystem::path& path) {
  struct statvfs space {};
  statvfs(path.c_str(), &space);
  // Widened before multiplying, so that the product is formed in 64 bits.
  return static_cast<std::uint64_t>(space.f_bavail) * space.f_frsize;
}

// The free space of a drive that others may be writing on at the same time:
// only its form is certain.
void expectFreeSpaceLine(const std::string& row) {
  EXPECT_TRUE(std::regex_match(row, std::regex(" [0-9]+ Bytes free"))) << row;
}

// The file is stored as "report.txt" and found without regard to case, but the result keeps the
// spelling that was typed.
TEST(InputFileSelection, AReadableNameIsTheResultAtOnce) {
  TestSession t;
  t.drive.write("report.txt", "text");
  EXPECT_EQ(select(t, "Report.Txt\n"), "Report.Txt");
  EXPECT_EQ(t.terminal.text(), "filename: Report.Txt\n");
}

TEST(InputFileSelection, AFailedNameThenAnEmptyMaskThenACancel) {
  TestSession t;
  // Three answers: the name that fails, an empty mask that lists nothing, and an empty second name
  // that cancels.
  EXPECT_EQ(select(t, "nofile.txt\n\n\n"), "");
  EXPECT_EQ(t.terminal.text(),
            "filename: nofile.txt\n"
            "File not found\n"
            "Enter a mask to see file list:\n"
            "Another filename:\n");
}

// Each script gives the bad name, an empty mask and then "good.txt", so every row also shows that
// a failure leaves the selection able to accept the next name. "docs" is a directory, which exists
// but cannot be opened as a file.
TEST(InputFileSelection, EveryKindOfBadNameHasItsMessageAndTheNextNameIsTried) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "Bad file name"},
      {"a*.txt", "Bad file name"},
      {"a<b", "Bad file name"},
      {"nodir\\a.txt", "File not found"},
      {"docs", "Error number  75  reported"},
      {"q:a.txt", "Error number  68  reported"},
      {"COM1:", "Error number  68  reported"},
  };
  for (const auto& [name, message] : cases) {
    SCOPED_TRACE("name '" + name + "'");
    TestSession each;
    each.drive.write("good.txt", "x");
    std::filesystem::create_directory(each.drive.path() / "docs");
    EXPECT_EQ(select(each, name + "\n\ngood.txt\n"), "good.txt");
    EXPECT_EQ(each.terminal.row(1), name.empty() ? "filename:" : "filename: " + name);
    EXPECT_EQ(each.terminal.row(2), message);
    EXPECT_EQ(each.terminal.row(3), "Enter a mask to see file list:");
    EXPECT_EQ(each.terminal.row(4), "Another filename: good.txt");
    EXPECT_EQ(each.terminal.row(5), "");
  }
}

TEST(InputFileSelection, FiveFilesListOnTwoLinesThenTheFreeSpace) {
  TestSession t;
  for (const char* name : {"a.txt", "b.txt", "c.ps", "readme", "e.TXT"}) t.drive.write(name, "x");
  // No file is called "x", so that name fails and brings up the mask prompt; the other listing
  // tests start the same way.
  EXPECT_EQ(select(t, "x\n*.*\n\n"), "");
  const auto rows = t.terminal.rows();
  EXPECT_EQ(rows[0], "filename: x");
  EXPECT_EQ(rows[1], "File not found");
  EXPECT_EQ(rows[2], "Enter a mask to see file list: *.*");
  EXPECT_EQ(rows[3], "C:\\");
  // Four entries of 18 characters fill 72 columns and the fifth moves to the next row. The counts
  // check that break, and the set below checks the names in whatever order they came.
  EXPECT_EQ(entriesOn({rows[4]}).size(), 4u);
  EXPECT_EQ(entriesOn({rows[5]}).size(), 1u);
  EXPECT_EQ(entriesOn({rows[4], rows[5]}),
            (std::set<std::string>{"A       .TXT      ", "B       .TXT      ", "C       .PS       ",
                                   "README            ", "E       .TXT      "}));
  expectFreeSpaceLine(rows[6]);
  EXPECT_EQ(rows[7], "Another filename:");
}

// The fourth entry ends its row by itself, and the end of the listing then ends a row once more.
// That leaves row 5 empty before the free space, where five files would have put the fifth entry.
TEST(InputFileSelection, FourFilesFillALineAndLeaveAnEmptyOne) {
  TestSession t;
  for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"}) t.drive.write(name, "x");
  select(t, "x\n*.*\n\n");
  const auto rows = t.terminal.rows();
  EXPECT_EQ(rows[3], "C:\\");
  EXPECT_EQ(entriesOn({rows[4]}).size(), 4u);
  EXPECT_EQ(rows[5], "");
  expectFreeSpaceLine(rows[6]);
  EXPECT_EQ(rows[7], "Another filename:");
}

TEST(InputFileSelection, ASubdirectoryListsItsDotEntriesAndADirectoryMaskListsTheEntryItself) {
  TestSession t;
  t.drive.write("docs/one.txt", "1");
  t.drive.write("docs/Two", "2");
  std::filesystem::create_directory(t.drive.path() / "docs" / "inner");
  t.drive.write("docs/.hidden", "h");  // no short name: invisible
  // The answers in turn: "x" fails, the mask "docs\" lists the folder's contents, "y" fails, the
  // mask "DOCS" lists the folder as a single entry, and the empty name cancels.
  select(t, "x\ndocs\\\ny\nDOCS\n\n");
  const auto rows = t.terminal.rows();
  EXPECT_EQ(rows[3], "C:\\");  // the drive's current directory, whatever the mask names
  EXPECT_EQ(entriesOn({rows[4], rows[5]}),
            (std::set<std::string>{"        .   <DIR> ", "        ..  <DIR> ", "ONE     .TXT      ",
                                   "TWO               ", "INNER       <DIR> "}));
  // The dot entries have a fixed place at the front, so they are compared in order, unlike the
  // files after them.
  EXPECT_EQ(rows[4].substr(0, 36), "        .   <DIR>         ..  <DIR> ");
  expectFreeSpaceLine(rows[6]);
  EXPECT_EQ(rows[7], "Another filename: y");
  EXPECT_EQ(rows[8], "File not found");
  EXPECT_EQ(rows[9], "Enter a mask to see file list: DOCS");
  EXPECT_EQ(rows[10], "C:\\");
  EXPECT_EQ(rows[11], "DOCS        <DIR>");
  expectFreeSpaceLine(rows[12]);  // a line that was not full ends once
}

// The drive line tells how far a mask got. One that matches nothing has already printed "C:\" when
// the search fails, while a malformed name or an unknown drive fails before that line.
TEST(InputFileSelection, MasksThatFail) {
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {"*.xyz", {"C:\\", "File not found"}},
      {"nodir\\*.*", {"C:\\", "File not found"}},
      {"a<*", {"Bad file name"}},
      {"q:*.*", {"Error number  68  reported"}},
      {"q:\\*.*", {"Error number  68  reported"}},
  };
  for (const auto& [mask, lines] : cases) {
    SCOPED_TRACE("mask '" + mask + "'");
    TestSession t;
    t.drive.write("a.txt", "x");
    select(t, "x\n" + mask + "\n\n");
    const auto rows = t.terminal.rows();
    for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(rows[3 + i], lines[i]);
    // The prompt follows the messages directly, with no free space line between: on row index 5
    // after two lines, 4 after one.
    EXPECT_EQ(rows[3 + lines.size()], "Another filename:");
  }
}

TEST(InputFileSelection, AMaskOnAnotherDriveShowsThatDrive) {
  testing::TempDir other;
  other.write("LETTER.TXT", "x");
  Settings settings;
  settings.drives['D'] = other.path();
  TestSession t(settings);
  // A drive letter alone works as a mask for everything in that drive.
  select(t, "x\nd:\n\n");
  const auto rows = t.terminal.rows();
  EXPECT_EQ(rows[3], "D:\\");
  EXPECT_EQ(rows[4], "LETTER  .TXT");
  expectFreeSpaceLine(rows[5]);
}

// A 5 GiB drive: the free space is the true count of free bytes, which no
// 32-bit product of sectors and clusters could show.
TEST(InputFileSelection, TheFreeSpaceIsTheTrueCountBeyond32Bits) {
  testing::MountedTmpfs big("5g");
  // Where the file system cannot be mounted, the test is skipped rather than failed.
  if (!big.mounted()) GTEST_SKIP() << big.skipReason();
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // space is counted.
  std::ofstream(big.path() / "a.txt") << "x";
  Settings settings;
  settings.drives['E'] = big.path();
  TestSession t(settings);
  select(t, "x\ne:*.*\n\n");
  // Taken after the listing; the exact comparison relies on nothing else writing to this mount in
  // between, unlike the shared drives, where just the form is checked.
  const std::uint64_t free = freeBytesOf(big.path());
  // Without more than 4294967296 free bytes, a count cut to 32 bits could pass too.
  ASSERT_GT(free, std::uint64_t{1} << 32);
  EXPECT_EQ(t.terminal.row(6), " " + std::to_string(free) + " Bytes free");
}

// Eight columns for the name, four for the dot and extension, and six for "<DIR> " or blanks.
// "A.TXT" becomes "A" with seven blanks, ".TXT" and six blanks. The dot entries have an empty name
// part, so their dots stand in the extension's columns.
TEST(FileListing, EntriesAreEighteenCharacters) {
  EXPECT_EQ(listingEntry("DOCS", true), "DOCS        <DIR> ");
  EXPECT_EQ(listingEntry("A.TXT", false), "A       .TXT      ");
  EXPECT_EQ(listingEntry("ABCDEFGH.PS", false), "ABCDEFGH.PS       ");
  EXPECT_EQ(listingEntry(".", true), "        .   <DIR> ");
  EXPECT_EQ(listingEntry("..", true), "        ..  <DIR> ");
}

}  // namespace
}  // namespace pagewerk
