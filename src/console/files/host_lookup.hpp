#pragma once
// Where the program's names land on the host. A drive is a host directory
// (its root); each component of a full path is found in its host directory by
// comparing short names, so readme.txt, README.TXT and ReadMe.Txt on the host
// all answer to README.TXT. When several host entries share a short name, the
// one whose host name is exactly that short name wins, then the first in byte
// order. Host entries without a short name are invisible.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "console/files/drive_root.hpp"
#include "console/files/file_names.hpp"
#include "console/settings.hpp"

namespace pagewerk {

struct HostEntry {
  std::string hostName;
  std::string shortName;
};

// `outside`: a symbolic link that leads above the drive's root.
enum class HostKind { missing, directory, regularFile, special, outside };

// The drives of the settings, each with its root as the current directory.
DriveDirectories driveDirectoriesOf(const Settings& settings);

// A drive's root, held open; nothing when the drive has no setting. A
// setting that names no directory (none there, a file, a name too long for
// the host, links in a loop) is failure 71 (not ready).
std::optional<DriveRoot> driveRoot(const Settings& settings, char drive);

// The visible entries of a host directory (relative to the root) under their
// short names, one per short name, in the order the host lists them; nothing
// when the directory is not there. A directory that lies outside the drive
// is failure 75; other refusals raise their failure number.
std::optional<std::vector<HostEntry>> visibleEntries(const DriveRoot& root, const std::filesystem::path& directory);

// The host name that answers to a short name in a listing of entries.
const HostEntry* findEntry(const std::vector<HostEntry>& entries, std::string_view shortName);

// The host directory, relative to the root, that the first `count`
// components name; nothing when one of them is missing or is not a
// directory. One that leads outside the drive is failure 75.
std::optional<std::filesystem::path> findDirectory(const DriveRoot& root, const std::vector<std::string>& components,
                                                   std::size_t count);

// The bytes that can still be written on the drive.
std::uint64_t freeBytesAt(const DriveRoot& root);

// What a host path relative to the root is, following the symbolic links
// that stay inside the drive.
HostKind hostKindOf(const DriveRoot& root, const std::filesystem::path& path);

}  // namespace pagewerk
