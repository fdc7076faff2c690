#pragma once
// The program's own file names: a drive letter, a current directory per
// drive, and components of at most 8 characters with an extension of at most 3,
// in upper case. Turning a typed name into its full path is a pure function of
// the name and the drives, so every rule can be checked without a disk.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pagewerk {

inline constexpr std::size_t maxFullPathLength = 129;

// The drives that exist, each with its current directory as components below
// its root (empty for the root itself), and the current drive.
struct DriveDirectories {
  char currentDrive = 'C';
  std::map<char, std::vector<std::string>> currentDirectory;
};

struct FileName {
  char drive = 'C';
  // Below the drive's root, upper case, each in 8.3 form; "." and ".." resolved.
  std::vector<std::string> components;
  // The last typed component in the case it was typed (after shortening): the
  // host name a new file gets. Empty when the name ends at a directory.
  std::string typedLast;
  // The name ends with a separator, is a drive alone, or its last component
  // was "." or "..": it names a directory, not an entry in one.
  bool namesDirectory = false;
  bool hasWildcard = false;

  // "C:\DOCS\A.TXT"; "C:\" for the root, and a trailing backslash whenever
  // the name names a directory.
  std::string fullPath() const;
};

// The full path of a typed name. Raises 64 for a name that breaks the rules
// (forbidden character, a component with a leading dot or two dots, a blank
// at either end of a component's name part or extension, above the root,
// longer than 129 characters) and 68 for a relative name on a drive that
// does not exist. Wildcards are kept; openChannel refuses them, listFiles not.
// A drive that does not exist in an absolute name is not refused here: the
// open decides what that means.
FileName parseFileName(std::string_view name, const DriveDirectories& drives);

// How host names are spelled: as the program's bytes, or (in a UTF-8
// locale) in UTF-8, which the program sees in code page 437.
enum class HostNameCoding { bytes, utf8 };

// A host name as the program sees it: in UTF-8 decoded into code page 437
// where it decodes and code page 437 has every character (é is 130), else
// its bytes as they are.
std::string programNameOf(std::string_view hostName, HostNameCoding coding);

// The host name the program's name (code page 437) stands for, for a new
// file: in UTF-8 the codes from 128 up become their characters.
std::string hostNameOf(std::string_view programName, HostNameCoding coding);

// The 8.3 upper-case form under which a host entry answers, or nothing when
// its name has no such form (dot files, several dots, forbidden characters,
// wildcards, a name part over 8 characters before a dot, a blank at either
// end of the name part or the extension): such entries are invisible to the
// program.
std::optional<std::string> shortNameOfHostEntry(std::string_view hostName, HostNameCoding coding = HostNameCoding::bytes);

// Whether an 8.3 name (or "." / "..") matches a mask component with "*" and
// "?", the way the directory search compares them: the name part and the
// extension are matched field by field, "*" filling the rest of its field.
bool matchesMask(std::string_view shortName, std::string_view maskComponent);

}  // namespace pagewerk
