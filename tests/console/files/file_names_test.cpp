#include "console/files/file_names.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/failure_of.hpp"

namespace pagewerk {
namespace {

using testing::failureOf;

DriveDirectories drivesCAndD(std::vector<std::string> currentOfC = {}) {
  DriveDirectories drives;
  drives.currentDrive = 'C';
  drives.currentDirectory['C'] = std::move(currentOfC);
  drives.currentDirectory['D'] = {};
  return drives;
}

struct NameCase {
  std::string typed;
  std::string fullPath;  // empty when a failure is expected
  std::int16_t failure = 0;
};

void expectCases(const std::vector<NameCase>& cases, const DriveDirectories& drives) {
  for (const NameCase& c : cases) {
    SCOPED_TRACE("name '" + c.typed + "'");
    if (c.failure) {
      EXPECT_EQ(failureOf([&] { parseFileName(c.typed, drives); }), c.failure);
    } else {
      std::string got;
      EXPECT_EQ(failureOf([&] { got = parseFileName(c.typed, drives).fullPath(); }), 0);
      EXPECT_EQ(got, c.fullPath);
    }
  }
}

TEST(FileNames, FullPathsByTheRules) {
  expectCases(
      {
          {"a.txt", "C:\\A.TXT"},
          {"ReadMe.Txt", "C:\\README.TXT"},
          {"d:x.ps", "D:\\X.PS"},
          {"D:\\dir/sub\\f", "D:\\DIR\\SUB\\F"},
          {"/a/b", "C:\\A\\B"},
          {"longfilename", "C:\\LONGFILE.NAM"},
          {"abcdefghij", "C:\\ABCDEFGH.IJ"},
          {"abcdefgh.txta", "C:\\ABCDEFGH.TXT"},
          {"a.", "C:\\A"},
          {"a\\.\\b", "C:\\A\\B"},
          {"a\\..\\b", "C:\\B"},
          {"a/b/..", "C:\\A\\"},
          {"C:", "C:\\"},
          {"docs\\", "C:\\DOCS\\"},
          {"A*.TXT", "C:\\A*.TXT"},
          // Code page 437's accented letters: é (130) has its capital É (144), â (131) has none.
          {"\x82t.txt", "C:\\\x90T.TXT"},
          {"\x83\x81.txt", "C:\\\x83\x9A.TXT"},
          // A drive letter that does not exist is refused only for a relative
          // name; an absolute one is left to the open.
          {"E:\\x", "E:\\X"},
          {"E:x", "", 68},
          {"e:", "", 68},
          {"longfilename.txt", "", 64},
          {"a.b.c", "", 64},
          {".profile", "", 64},
          {"..", "", 64},
          {"a\\..\\..", "", 64},
          {"\\..", "", 64},
          {"a\\\\b", "", 64},
          {"ab:c", "", 64},
      },
      drivesCAndD());
}

TEST(FileNames, EveryForbiddenCharacterIsRefused) {
  for (char c : std::string("\"+,:;<=>[]|\x01\x1f\t")) {
    SCOPED_TRACE(std::string("character code ") + std::to_string(static_cast<int>(c)));
    EXPECT_EQ(failureOf([&] { parseFileName(std::string("ab") + c + "b", drivesCAndD()); }), 64);
  }
}

TEST(FileNames, RelativeNamesStartAtTheCurrentDirectory) {
  expectCases(
      {
          {"a", "C:\\DOCS\\A"},
          {"..", "C:\\"},
          {"..\\b.txt", "C:\\B.TXT"},
          {"\\b.txt", "C:\\B.TXT"},
          {"C:", "C:\\DOCS\\"},
          {"..\\..", "", 64},
      },
      drivesCAndD({"DOCS"}));
}

TEST(FileNames, AFullPathHoldsAtMost129Characters) {
  // "C:" then nine components of "\ABCDEFGH.TXT" (13 each) make 119 characters.
  std::string nine;
  for (int i = 0; i < 9; ++i) nine += "\\abcdefgh.txt";
  const std::string at129 = nine + "\\abcdefg.t";
  EXPECT_EQ(parseFileName(at129, drivesCAndD()).fullPath().size(), 129u);
  const std::string at130 = nine + "\\abcdefg.tx";
  EXPECT_EQ(failureOf([&] { parseFileName(at130, drivesCAndD()); }), 64);
}

TEST(FileNames, WhatTheNameRemembersBesideItsPath) {
  const FileName typed = parseFileName("d:sub\\ReadMe.Txt", drivesCAndD());
  EXPECT_EQ(typed.drive, 'D');
  EXPECT_EQ(typed.components, (std::vector<std::string>{"SUB", "README.TXT"}));
  EXPECT_EQ(typed.typedLast, "ReadMe.Txt");
  EXPECT_FALSE(typed.namesDirectory);
  EXPECT_FALSE(typed.hasWildcard);

  EXPECT_EQ(parseFileName("longfilename", drivesCAndD()).typedLast, "longfile.nam");
  EXPECT_TRUE(parseFileName("x?.txt", drivesCAndD()).hasWildcard);
  for (const std::string dirName : {"C:", "sub\\", "sub\\.", "sub\\x\\..", "."}) {
    SCOPED_TRACE(dirName);
    EXPECT_TRUE(parseFileName(dirName, drivesCAndD()).namesDirectory);
  }
}

// A blank at either end of the name part or the extension is refused: the
// listing pads its fields with blanks, so such a name could not be read off
// it and typed back.
TEST(FileNames, ABlankAtTheEndOfAFieldIsRefused) {
  for (const std::string name : {"trail .txt", "x. tx", "x.tx ", "abcdefgh ij", " lead.txt"}) {
    SCOPED_TRACE("'" + name + "'");
    EXPECT_EQ(failureOf([&] { parseFileName(name, drivesCAndD()); }), 64);
  }
  EXPECT_EQ(parseFileName("my file.txt", drivesCAndD()).fullPath(), "C:\\MY FILE.TXT");
}

TEST(FileNames, HostEntriesAnswerToTheirShortNames) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"trail .txt", std::nullopt},
      {"name.tx ", std::nullopt},
      {"my file.txt", "MY FILE.TXT"},
      {"readme.txt", "README.TXT"},
      {"ReadMe.Txt", "README.TXT"},
      {"Makefile", "MAKEFILE"},
      {"longfilename", "LONGFILE.NAM"},
      {"notes.markdown", "NOTES.MAR"},
      {".bashrc", std::nullopt},
      {"archive.tar.gz", std::nullopt},
      {"longfilename.txt", std::nullopt},
      {"a+b.txt", std::nullopt},
      {"what?", std::nullopt},
      {"star*", std::nullopt},
      {"back\\slash", std::nullopt},
  };
  for (const auto& [host, expected] : cases) {
    SCOPED_TRACE("host name '" + host + "'");
    EXPECT_EQ(shortNameOfHostEntry(host), expected);
  }
}

// In a UTF-8 locale a host name is read in UTF-8 and seen in code page 437,
// where it decodes and code page 437 has each of its characters; otherwise
// its bytes are taken as they are, as in the C locale always.
TEST(FileNames, Utf8HostNamesInCodePage437) {
  const struct {
    const char* host;
    std::optional<std::string> utf8;   // its short name read in UTF-8
    std::optional<std::string> bytes;  // read as bytes
  } cases[] = {
      {"café.txt", "CAF\x90.TXT", "CAF\xC3\xA9.TXT"},
      {"Über.doc", "\x9A" "BER.DOC", "\xC3\x9C" "BER.DOC"},
      {"crème.txt", "CR\x8AME.TXT", "CR\xC3\xA8ME.TXT"},  // è has no capital
      {"naïve", "NA\x8BVE", "NA\xC3\xAFVE"},
      // No € in code page 437: its bytes, upper case as any name's (0x82 is é).
      {"€uro.txt", "\xE2\x90\xACURO.TXT", "\xE2\x90\xACURO.TXT"},
      {"smile\xE2\x98\xBA", "SMILE\xE2\x98\xBA", "SMILE\xE2\x98\xBA"},  // ☺ only as a control code's picture
      {"lat\xE9n.txt", "LAT\xE9N.TXT", "LAT\xE9N.TXT"},  // not UTF-8: its bytes
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host);
    EXPECT_EQ(shortNameOfHostEntry(c.host, HostNameCoding::utf8), c.utf8);
    EXPECT_EQ(shortNameOfHostEntry(c.host, HostNameCoding::bytes), c.bytes);
  }
  EXPECT_EQ(hostNameOf("not\x82.ps", HostNameCoding::utf8), "noté.ps");
  EXPECT_EQ(hostNameOf("not\x82.ps", HostNameCoding::bytes), "not\x82.ps");
  EXPECT_EQ(programNameOf("noté.ps", HostNameCoding::utf8), "not\x82.ps");
}

TEST(FileNames, MasksMatchFieldByField) {
  const std::vector<std::tuple<std::string, std::string, bool>> cases = {
      {"README.TXT", "*.*", true},   {"README", "*.*", true},       {"README", "*", true},
      {"README.TXT", "*", false},    {"README.TXT", "R*.T?T", true}, {"README.TXT", "?EADME.TXT", true},
      {"A.TXT", "??.TXT", true},     {"AB.TXT", "?.TXT", false},     {"A.TXT", "A.*", true},
      {"B.TXT", "A.*", false},       {".", "*.*", true},             {"..", "*.*", true},
      {"DOCS", "DOCS", true},        {"DOCS.X", "DOCS", false},      {"ABCDEFGH.TXT", "ABCDEFGH.TX", false},
  };
  for (const auto& [name, mask, matches] : cases) {
    SCOPED_TRACE(name + " against " + mask);
    EXPECT_EQ(matchesMask(name, mask), matches);
  }
}

}  // namespace
}  // namespace pagewerk
