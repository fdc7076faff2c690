// Channels on disk files: the exact bytes written, the reading rules, the
// replacement of old contents, the order of the open checks, and the host's
// refusals as failure numbers, all on real files in a temporary drive C.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/files/channels.hpp"
#include "console/session.hpp"
#include "console/files/text_reading.hpp"
#include "support/failure_of.hpp"
#include "support/mounted_tmpfs.hpp"
#include "support/test_session.hpp"

namespace pagewerk {
namespace {

using testing::failureOf;
using testing::TempDir;
using testing::TestSession;
using Lines = std::vector<std::string>;

// Asks atEnd before each read, because reading a line at the end raises failure 62 and does not
// give an empty line.
Lines readAllLines(Session& session, int channel) {
  Lines lines;
  while (!atEnd(session, channel)) lines.push_back(readTextLine(session, channel));
  return lines;
}

// Builds the string code by code so that it can hold NULs; a string made from a plain literal
// would stop at the first one.
std::string bytes(std::initializer_list<int> codes) {
  std::string out;
  for (int code : codes) out += static_cast<char>(code);
  return out;
}

struct ReadingCase {
  std::string name;
  std::string contents;
  Lines lines;
};

// A LF directly after a CR belongs to the same line end, while any other CR or LF ends a line by
// itself. A NUL disappears from the text but still separates the pair: a, CR, NUL, LF, b gives
// "a", "" and "b". Text before byte 26 counts as a last line even without a line end.
TEST(TextReading, LineEndsCtrlZAndNuls) {
  const std::string longRun(100000, 'x');
  const std::string toBufferEdge(TextReader::bufferSize - 1, 'y');  // its CR is the last byte of the first host read
  // The cases at the buffer edge repeat the short ones with the CR or LF as the last byte of one
  // host read and its successor in the next, so the reader has to remember across the refill what
  // it has just seen. "\x1A" and "abc" are separate literals because a, b and c are hex digits and
  // would be taken into the escape.
  const ReadingCase cases[] = {
      {"CR LF, CR alone, LF alone", "a\r\nb\rc\nd", {"a", "b", "c", "d"}},
      {"Unix line ends", "one\ntwo\n", {"one", "two"}},
      {"LF CR is two line ends", "a\n\rb\n\r", {"a", "", "b", ""}},
      {"LF LF gives an empty line", "\n\nx\ny", {"", "", "x", "y"}},
      {"CR LF LF", "a\r\n\nb", {"a", "", "b"}},
      {"CR CR gives an empty line", "a\r\rb", {"a", "", "b"}},
      {"CR LF alone", "\r\n", {""}},
      {"no final line end", "no end", {"no end"}},
      {"byte 26 ends the file", "x\x1Ay\rz", {"x"}},
      {"byte 26 first", "\x1A" "abc", {}},
      {"empty file", "", {}},
      {"NULs are dropped", bytes({'a', 0, 'b', 13, 0, 'c'}), {"ab", "c"}},
      {"a NUL between CR and LF", bytes({'a', 13, 0, 10, 'b', 13}), {"a", "", "b"}},
      {"a NUL before a LF", bytes({'a', 0, 10, 'b'}), {"a", "b"}},
      {"a line longer than the host buffer", longRun + "\r" + "z", {longRun, "z"}},
      {"CR LF split across host reads", toBufferEdge + "\r\nz", {toBufferEdge, "z"}},
      {"CR CR split across host reads", toBufferEdge + "\r\rz", {toBufferEdge, "", "z"}},
      {"byte 26 after a CR that ends a host read", toBufferEdge + "\r\x1A\r\n", {toBufferEdge}},
      {"line feeds after a CR that ends a host read", toBufferEdge + "\r\n\nz", {toBufferEdge, "", "z"}},
      {"LF at the end of a host read", toBufferEdge + "\n\rz", {toBufferEdge, "", "z"}},
      {"LF LF split across host reads", toBufferEdge + "\n\nz", {toBufferEdge, "", "z"}},
  };
  for (const ReadingCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh session, so neither a channel nor a file is carried over from the
    // case before.
    TestSession t;
    t.drive.write("IN.TXT", c.contents);
    openChannel(*t, "in.txt", 1, defaultRecordLength, ChannelMode::input);
    EXPECT_EQ(readAllLines(*t, 1), c.lines);
    EXPECT_TRUE(atEnd(*t, 1));
    EXPECT_EQ(failureOf([&] { readTextLine(*t, 1); }), 62);
    closeChannel(*t, {1});
  }
}

TEST(TextReading, AtEndConsumesNothingAndReadBytesStopsAtCtrlZ) {
  TestSession t;
  t.drive.write("IN.TXT", bytes({'a', 0, 13, 'b', 26, 'c'}));
  openChannel(*t, "IN.TXT", 1, defaultRecordLength, ChannelMode::input);
  EXPECT_FALSE(atEnd(*t, 1));
  EXPECT_FALSE(atEnd(*t, 1));
  // readBytes hands over the NUL and the CR that line reading would drop or take as a line end.
  EXPECT_EQ(readBytes(*t, 3, 1), bytes({'a', 0, 13}));
  EXPECT_EQ(readBytes(*t, 0, 1), "");
  // Only the "b" is left before byte 26, so a request for two bytes fails as a whole with 62. The
  // "b" is used up by it, which is why the channel is at its end afterwards.
  EXPECT_EQ(failureOf([&] { readBytes(*t, 2, 1); }), 62);
  EXPECT_TRUE(atEnd(*t, 1));
  EXPECT_EQ(failureOf([&] { readBytes(*t, -1, 1); }), 5);
}

TEST(BinaryReading, SixtyByteChunksWithEveryByteUnchanged) {
  TestSession t;
  std::string contents;
  // Odd places hold 26, multiples of 6 hold 0 and the other even places 13, and place 7 is then
  // set to 10: the bytes that text reading treats specially must all come through unchanged here.
  for (int i = 0; i < 130; ++i) contents += static_cast<char>(i % 2 ? 26 : (i % 3 ? 13 : 0));
  contents[7] = 10;
  t.drive.write("DATA.PS", contents);
  openChannel(*t, "data.ps", 1, defaultRecordLength, ChannelMode::binary);
  EXPECT_FALSE(atEnd(*t, 1));
  std::string got;
  // The 130 bytes come as 60, 60 and 10. The short third chunk brings the end, and a fourth read
  // gives an empty string where a text channel would fail with 62.
  for (std::size_t expected : {60u, 60u, 10u, 0u}) {
    const std::string chunk = readBytes(*t, 60, 1);
    EXPECT_EQ(chunk.size(), expected);
    EXPECT_EQ(atEnd(*t, 1), expected < 60);
    got += chunk;
  }
  EXPECT_EQ(got, contents);
  EXPECT_EQ(failureOf([&] { readTextLine(*t, 1); }), 54);
  EXPECT_EQ(failureOf([&] { putText(*t, 1, "x"); }), 54);
  EXPECT_EQ(failureOf([&] { putText(*t, 1, ""); }), 0);  // refused at the first byte only
  EXPECT_EQ(failureOf([&] { endLine(*t, 1); }), 54);
}

TEST(BinaryReading, AMissingFileIsCreatedEmpty) {
  TestSession t;
  openChannel(*t, "new.ps", 1, defaultRecordLength, ChannelMode::binary);
  // An empty binary file is not yet at its end when it has just been opened; the end shows only
  // once a read has come up short. A loop on atEnd therefore has to accept an empty chunk.
  EXPECT_FALSE(atEnd(*t, 1));
  EXPECT_EQ(readBytes(*t, 60, 1), "");
  EXPECT_TRUE(atEnd(*t, 1));
  closeChannel(*t, {1});
  EXPECT_TRUE(std::filesystem::exists(t.drive.path() / "new.ps"));
}

// An integer is written with a blank or a minus in front and a blank behind, so 12 gives " 12 "
// and -7 followed by 0 gives "-7  0 ". Text goes out untranslated for all 256 codes, and closing
// appends nothing, not even a byte 26.
TEST(FileWriting, ItemsWriteTheirExactBytes) {
  TestSession t;
  openChannel(*t, "OUT.PS", 2, defaultRecordLength, ChannelMode::output);
  putText(*t, 2, "abc");
  putInteger(*t, 2, 12);
  endLine(*t, 2);
  putInteger(*t, 2, -7);
  putInteger(*t, 2, 0);
  std::string all;
  for (int code = 0; code < 256; ++code) all += static_cast<char>(code);
  putText(*t, 2, all);
  putText(*t, 2, std::string(1000, 'w'));
  endLine(*t, 2);
  closeChannel(*t, {2});
  EXPECT_EQ(t.drive.read("OUT.PS"), "abc 12 \r\n-7  0 " + all + std::string(1000, 'w') + "\r\n");
}

TEST(FileWriting, WrongModesRefuse) {
  TestSession t;
  t.drive.write("IN.TXT", "x");
  openChannel(*t, "IN.TXT", 1, defaultRecordLength, ChannelMode::input);
  // An input channel refuses even an empty item, where a binary channel lets it pass.
  EXPECT_EQ(failureOf([&] { putText(*t, 1, ""); }), 54);
  EXPECT_EQ(failureOf([&] { putInteger(*t, 1, 3); }), 54);
  EXPECT_EQ(failureOf([&] { endLine(*t, 1); }), 54);
  openChannel(*t, "OUT.TXT", 2, defaultRecordLength, ChannelMode::output);
  // Reading from an output channel counts as reading past the end (62), while asking it for its
  // end is a wrong mode (54).
  EXPECT_EQ(failureOf([&] { readTextLine(*t, 2); }), 62);
  EXPECT_EQ(failureOf([&] { readBytes(*t, 1, 2); }), 62);
  EXPECT_EQ(failureOf([&] { atEnd(*t, 2); }), 54);
  // 3 is a number that was not opened, 0 and 256 lie outside the range that can be opened; all
  // three give the same failure 52.
  for (int unopened : {3, 0, 256}) {
    EXPECT_EQ(failureOf([&] { putText(*t, unopened, "x"); }), 52);
    EXPECT_EQ(failureOf([&] { readTextLine(*t, unopened); }), 52);
    EXPECT_EQ(failureOf([&] { atEnd(*t, unopened); }), 52);
    EXPECT_EQ(failureOf([&] { readBytes(*t, 1, unopened); }), 52);
  }
}

TEST(FileWriting, OldContentsStayUntilTheFirst512BytesThenTheFileHoldsWhatWasWritten) {
  TestSession t;
  const std::string old = "the old contents\r\n";
  t.drive.write("OUT.PS", old);
  openChannel(*t, "out.ps", 2, defaultRecordLength, ChannelMode::output);
  EXPECT_EQ(t.drive.read("OUT.PS"), old);
  // 511 bytes are one short of the first unit, so they stay in memory and the host file is
  // untouched. The single byte that follows completes the 512 and replaces the old contents at
  // once.
  putText(*t, 2, std::string(511, 'n'));
  EXPECT_EQ(t.drive.read("OUT.PS"), old);
  putText(*t, 2, "n");
  EXPECT_EQ(t.drive.read("OUT.PS"), std::string(512, 'n'));
  const std::string more(300000, 'm');
  putText(*t, 2, more);
  // The file is compared only after closing, because bytes written last may still be held in
  // memory until then.
  closeChannel(*t, {2});
  EXPECT_EQ(t.drive.read("OUT.PS"), std::string(512, 'n') + more);
}

// With no unit handed on during writing, it is the close that has to empty the old file.
TEST(FileWriting, ClosingWithoutWritingLeavesTheFileEmpty) {
  TestSession t;
  t.drive.write("OUT.PS", "old");
  openChannel(*t, "OUT.PS", 2, defaultRecordLength, ChannelMode::output);
  closeChannel(*t, {2});
  EXPECT_EQ(t.drive.read("OUT.PS"), "");
}

TEST(FileWriting, ANewFileIsCreatedInTheTypedCase) {
  TestSession t;
  std::filesystem::create_directory(t.drive.path() / "Sub");
  // The existing directory "Sub" is found in any case, while the new file gets its name as typed.
  openChannel(*t, "sub\\NewFile.Txt", 2, defaultRecordLength, ChannelMode::output);
  putText(*t, 2, "x");
  closeChannel(*t, {2});
  EXPECT_EQ(t.drive.read("Sub/NewFile.Txt"), "x");
  // A name too long for the short form is cut, not refused: the first eight letters make the name,
  // the next three the extension, and the last "e" is dropped.
  openChannel(*t, "longfilename", 2, defaultRecordLength, ChannelMode::output);
  closeChannel(*t, {2});
  EXPECT_TRUE(std::filesystem::exists(t.drive.path() / "longfile.nam"));
}

// Many rows break several rules at once, and the expected number shows which check comes first.
// "a*.txt" on channel 0 with record length 0 gives 64 for the name, not 52 or 5; "b.txt" on the
// busy channel 1 with length 0 gives 55, not 5.
TEST(OpenChannel, ChecksRunInTheirOrder) {
  TestSession t;
  t.drive.write("A.TXT", "a");
  openChannel(*t, "A.TXT", 1, defaultRecordLength, ChannelMode::input);
  struct Case {
    std::string name;
    int channel;
    int recordLength;
    ChannelMode mode;
    std::int16_t failure;
  };
  const Case cases[] = {
      {"", 0, 0, ChannelMode::input, 52},             // empty name first
      {"a*.txt", 0, 0, ChannelMode::input, 64},       // then the name rules
      {"a<b", 1, 0, ChannelMode::input, 64},
      {"x:y", 0, 0, ChannelMode::input, 68},          // relative name on a missing drive
      {"b.txt", 0, 0, ChannelMode::input, 52},        // then the channel number
      {"b.txt", 256, -1, ChannelMode::input, 52},
      {"b.txt", 1, 0, ChannelMode::input, 55},        // then a busy channel
      {"b.txt", 2, 0, ChannelMode::input, 5},         // then the record length
      {"b.txt", 2, -5, ChannelMode::output, 5},
      {"a.txt", 2, -1, ChannelMode::output, 55},      // output of a file open elsewhere, any case
      {"C:\\A.TXT", 2, -1, ChannelMode::output, 55},
      {"b.txt", 2, -1, ChannelMode::input, 53},       // then the host
      {"nodir\\b.txt", 2, -1, ChannelMode::input, 76},
      {"nodir\\b.txt", 2, -1, ChannelMode::output, 76},
      {"nodir\\b.txt", 2, -1, ChannelMode::binary, 76},
      {"COM1:9600,N,8,1", 2, -1, ChannelMode::input, 68},  // device names are no files
      {"lpt1:", 2, -1, ChannelMode::output, 68},
      {"COM1:9600,N,8,1", 2, 512, ChannelMode::randomAccess, 68},  // no printer layer installed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("'" + c.name + "' on " + std::to_string(c.channel));
    EXPECT_EQ(failureOf([&] { openChannel(*t, c.name, c.channel, c.recordLength, c.mode); }), c.failure);
    EXPECT_EQ(freeChannel(*t), 2);  // a failed open leaves no entry
  }
  // Input and binary channels may share a file, and a record length of 512 is fine.
  openChannel(*t, "a.txt", 2, 512, ChannelMode::binary);
  openChannel(*t, "A.txt", 3, defaultRecordLength, ChannelMode::input);
  // An empty list closes every open channel, here 1, 2 and 3.
  closeChannel(*t, {});
  EXPECT_EQ(freeChannel(*t), 1);
}

TEST(OpenChannel, DirectoriesSpecialFilesAndMissingDrives) {
  TestSession t;
  std::filesystem::create_directory(t.drive.path() / "docs");
  // Opening a pipe for reading normally blocks until a writer comes, so a wrong order of checks
  // would hang this test instead of failing it.
  ASSERT_EQ(::mkfifo((t.drive.path() / "pipe").c_str(), 0600), 0);
  Settings settings;
  // The drive letter is configured but its folder does not exist, which has its own failure, 71; a
  // relative name on a letter without any drive gives 68.
  settings.drives['N'] = t.drive.path() / "not-there";
  TestSession withDeadDrive(settings);
  struct Case {
    std::string name;
    std::int16_t input, output, binary;
  };
  const Case cases[] = {
      {"docs", 75, 75, 75},
      {"docs\\", 75, 75, 75},
      {"C:", 75, 75, 75},
      {"pipe", 75, 75, 75},  // never opened, so never waited on
      {"Q:\\x.txt", 53, 67, 75},  // an absolute name on a drive that does not exist
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(failureOf([&] { openChannel(*t, c.name, 1, -1, ChannelMode::input); }), c.input);
    EXPECT_EQ(failureOf([&] { openChannel(*t, c.name, 1, -1, ChannelMode::output); }), c.output);
    EXPECT_EQ(failureOf([&] { openChannel(*t, c.name, 1, -1, ChannelMode::binary); }), c.binary);
  }
  EXPECT_EQ(failureOf([&] { openChannel(*withDeadDrive, "N:x.txt", 1, -1, ChannelMode::input); }), 71);
}

// The same host file reached by another name, through another drive letter
// or a link, is "File already open" for output as its own name is; input and
// binary channels still share it.
TEST(OpenChannel, TheSameFileUnderAnotherNameIsAlreadyOpen) {
  // Declared before the session, so the folder behind drive D is still there while the session is
  // being destroyed.
  TempDir elsewhere;
  Settings settings;
  settings.drives['D'] = elsewhere.path();
  TestSession t(settings);
  t.drive.write("A.TXT", "a");
  // The link's target is relative and is resolved in the link's own directory. The hard links
  // share the file itself, so no path comparison can find them out; the last one also needs both
  // temporary drives on one host file system.
  std::filesystem::create_symlink("A.TXT", t.drive.path() / "LINK.TXT");
  std::filesystem::create_hard_link(t.drive.path() / "A.TXT", t.drive.path() / "HARD.TXT");
  std::filesystem::create_hard_link(t.drive.path() / "A.TXT", elsewhere.path() / "B.TXT");
  openChannel(*t, "A.TXT", 1, defaultRecordLength, ChannelMode::input);
  for (const std::string name : {"C:\\A.TXT", "link.txt", "hard.txt", "D:\\B.TXT"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(failureOf([&] { openChannel(*t, name, 2, defaultRecordLength, ChannelMode::output); }), 55);
    EXPECT_EQ(failureOf([&] { openChannel(*t, name, 2, defaultRecordLength, ChannelMode::binary); }), 0);
    // The binary open succeeded, so channel 2 has to be freed: otherwise the next output open
    // would give 55 for the busy channel and prove nothing about the file.
    closeChannel(*t, {2});
  }
  closeChannel(*t, {});
  // The refused output opens must not have emptied the file on their way.
  EXPECT_EQ(t.drive.read("A.TXT"), "a");
}

TEST(OpenChannel, AFileLockedByAnotherProgramIsPermissionDenied) {
  TestSession t;
  const auto path = t.drive.write("LOCKED.TXT", "x");
  // A lock taken with flock belongs to this open of the file, so it conflicts with another open
  // even in the same process, and no second program is needed. Closing the descriptor releases it.
  const int holder = ::open(path.c_str(), O_RDONLY);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(::flock(holder, LOCK_EX), 0);
  EXPECT_EQ(failureOf([&] { openChannel(*t, "locked.txt", 1, -1, ChannelMode::input); }), 70);
  EXPECT_EQ(failureOf([&] { openChannel(*t, "locked.txt", 1, -1, ChannelMode::output); }), 70);
  ::close(holder);
  EXPECT_EQ(t.drive.read("LOCKED.TXT"), "x");
  EXPECT_EQ(failureOf([&] { openChannel(*t, "locked.txt", 1, -1, ChannelMode::input); }), 0);
}

// Root ignores permission bits, so there the refusal is checked in a child
// that has given up root.
TEST(OpenChannel, NoPermissionIsAnAccessError) {
  TempDir shared;
  const auto path = shared.write("SECRET.TXT", "x");
  ::chmod(shared.path().c_str(), 0755);
  ::chmod(path.c_str(), 0);
  // Tries the open in a child process and returns the failure number as its exit status. 200 means
  // that root could not be given up, and -1 that the child did not exit normally; neither matches
  // an expected value.
  const auto failureAsUser = [&](ChannelMode mode) -> int {
    // The child leaves through _exit on both paths, so no destructor runs there: its copy of the
    // temporary folder is not cleaned up under the parent, and it never goes on to other tests.
    const pid_t child = ::fork();
    if (child == 0) {
      // The group has to change first, because after setuid the process no longer has the right to
      // change it.
      if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(200);
      Settings settings;
      settings.drives['D'] = shared.path();
      settings.drives['C'] = "/";
      testing::FakeClock clock;
      testing::TestTerminal terminal(clock);
      Session session(terminal, clock, settings);
      ::_exit(failureOf([&] { openChannel(session, "D:secret.txt", 1, -1, mode); }));
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  EXPECT_EQ(failureAsUser(ChannelMode::input), 75);
  EXPECT_EQ(failureAsUser(ChannelMode::output), 75);
  EXPECT_EQ(failureAsUser(ChannelMode::binary), 75);  // after both retries
}

// The first line of the file that a typed name reaches.
std::string firstLineOf(Session& session, const std::string& name) {
  // Channel 1 has to be free here, and it is closed again below so that calls can follow one
  // another.
  openChannel(session, name, 1, -1, ChannelMode::input);
  std::string line = readTextLine(session, 1);
  closeChannel(session, {1});
  return line;
}

// The files readme.txt, Readme.txt and README.TXT exist side by side here, so the temporary drive
// needs a host file system that tells case apart.
TEST(HostNames, AnyCaseReachesTheFileAndCollisionsAreDecidedByRule) {
  TestSession t;
  t.drive.write("readme.txt", "lower");
  t.drive.write("Docs/Sub/Note.Txt", "deep");
  for (const std::string name : {"README.TXT", "readme.txt", "ReadMe.Txt", "\\readme.txt", "docs\\..\\readme.txt"}) {
    EXPECT_EQ(firstLineOf(*t, name), "lower") << name;
  }
  EXPECT_EQ(firstLineOf(*t, "DOCS/SUB/NOTE.TXT"), "deep");
  // Neither is exact: the first in byte order ("R" before "r") wins.
  t.drive.write("Readme.txt", "capital");
  EXPECT_EQ(firstLineOf(*t, "readme.txt"), "capital");
  // The host name that is the short name itself wins over both.
  t.drive.write("README.TXT", "exact");
  EXPECT_EQ(firstLineOf(*t, "readme.txt"), "exact");
  // A long host name is reached through its short form, cut in the same way as the name of a new
  // file.
  t.drive.write("longfilename", "long");
  EXPECT_EQ(firstLineOf(*t, "LONGFILE.NAM"), "long");

  t.drive.write(".hidden", "dot");
  // The host file with the leading dot is not offered under the name without it, and a path that
  // climbs above the drive's root is refused as a bad name, 64.
  EXPECT_EQ(failureOf([&] { openChannel(*t, "hidden", 1, -1, ChannelMode::input); }), 53);
  EXPECT_EQ(failureOf([&] { openChannel(*t, "..\\x", 1, -1, ChannelMode::input); }), 64);
}

TEST(CloseChannel, ListsAndTheLowestFreeNumber) {
  TestSession t;
  EXPECT_EQ(freeChannel(*t), 1);
  openChannel(*t, "A", 1, -1, ChannelMode::output);
  openChannel(*t, "B", 3, -1, ChannelMode::output);
  EXPECT_EQ(freeChannel(*t), 2);
  closeChannel(*t, {2, 0, 300, -1});  // not open: ignored
  EXPECT_EQ(freeChannel(*t), 2);
  openChannel(*t, "C", 2, -1, ChannelMode::output);
  // The list need not be in order. Channel 2 is not in it and must stay usable, which the write
  // below proves.
  closeChannel(*t, {3, 1});
  EXPECT_EQ(freeChannel(*t), 1);
  EXPECT_EQ(failureOf([&] { putText(*t, 2, "still open"); }), 0);
  closeChannel(*t, {});
  EXPECT_EQ(failureOf([&] { putText(*t, 2, "x"); }), 52);
  EXPECT_EQ(t.drive.read("C"), "still open");
}

// A 64 KiB tmpfs, filled to the last block, stands for a full disk.
class FullDisk : public ::testing::Test {
 protected:
  // Skips the test where the small file system could not be mounted. Otherwise it offers 64 blocks
  // of 4096 bytes, 256 KiB in all, to a 64 KiB disk, so the loop ends at the write that fails.
  void SetUp() override {
    if (!disk_.mounted()) GTEST_SKIP() << disk_.skipReason();
    std::ofstream filler(disk_.path() / "filler", std::ios::binary);
    const std::string block(4096, 'f');
    for (int i = 0; i < 64 && filler.write(block.data(), block.size()); ++i) {
    }
  }
  Settings withSmallDrive() const {
    Settings settings;
    settings.drives['F'] = disk_.path();
    return settings;
  }

  // A fixture object is made anew for each test, so each one starts with its own mount, ready
  // before SetUp fills it.
  testing::MountedTmpfs disk_{"64k"};
};

TEST_F(FullDisk, AWriteThatDoesNotFitClosesTheFileAndRemovesItsEntry) {
  TestSession t(withSmallDrive());
  openChannel(*t, "F:OUT.PS", 2, -1, ChannelMode::output);
  std::int16_t failed = 0;
  // The first items only collect in memory, as 512 bytes have to come together before the host
  // sees any; the loop therefore writes on until a failure number comes back.
  for (int i = 0; i < 1000 && !failed; ++i) failed = failureOf([&] { putText(*t, 2, std::string(100, 'x')); });
  EXPECT_EQ(failed, 61);
  EXPECT_EQ(freeChannel(*t), 1);
  EXPECT_EQ(failureOf([&] { putText(*t, 2, "x"); }), 52);
  // The failed write has freed both the number and the file, so the same open succeeds again; a
  // leftover entry would give 55.
  EXPECT_EQ(failureOf([&] { openChannel(*t, "F:OUT.PS", 2, -1, ChannelMode::output); }), 0);
}

TEST_F(FullDisk, ACloseThatDoesNotFitStopsTheList) {
  TestSession t(withSmallDrive());
  openChannel(*t, "F:OUT.PS", 1, -1, ChannelMode::output);
  openChannel(*t, "C:OTHER.PS", 2, -1, ChannelMode::output);
  // Twelve bytes are far below the first unit, so this write succeeds and the full disk is noticed
  // only when the channel is closed.
  putText(*t, 1, "does not fit");
  putText(*t, 2, "fits");
  // The failure leaves closeChannel at channel 1, before channel 2 has had its turn.
  EXPECT_EQ(failureOf([&] { closeChannel(*t, {1, 2}); }), 61);
  EXPECT_EQ(freeChannel(*t), 1);                                // the full one is gone
  EXPECT_EQ(failureOf([&] { putText(*t, 2, "!"); }), 0);        // the next in the list stays open
  closeChannel(*t, {2});
  EXPECT_EQ(t.drive.read("OTHER.PS"), "fits!");
}

}  // namespace
}  // namespace pagewerk
