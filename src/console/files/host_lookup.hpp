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

#include "console/files/file_names.hpp"
#include "console/settings.hpp"

namespace pagewerk {

struct HostEntry {
  std::string hostName;
  std::string shortName;
};

enum class HostKind { missing, directory, regularFile, special };

// The drives of the settings, each with its root as the current directory.
DriveDirectories driveDirectoriesOf(const Settings& settings);

// The host directory of a drive's root; nothing when the drive has no
// setting. A setting that names no directory is failure 71 (not ready).
std::optional<std::filesystem::path> driveRoot(const Settings& settings, char drive);

// The visible entries of a host directory under their short names, one per
// short name, in the order the host lists them; nothing when the directory is
// not there. Other refusals raise their failure number.
std::optional<std::vector<HostEntry>> visibleEntries(const std::filesystem::path& directory);

// The host name that answers to a short name in a listing of entries.
const HostEntry* findEntry(const std::vector<HostEntry>& entries, std::string_view shortName);

// The host directory that the first `count` components name below a root;
// nothing when one of them is missing or is not a directory.
std::optional<std::filesystem::path> findDirectory(const std::filesystem::path& root,
                                                   const std::vector<std::string>& components,
                                                   std::size_t count);

// The bytes that can still be written on the file system holding a path.
std::uint64_t freeBytesAt(const std::filesystem::path& path);

// What a host path is, following symbolic links.
HostKind hostKindOf(const std::filesystem::path& path);

}  // namespace pagewerk
