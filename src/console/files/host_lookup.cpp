/*
 * Turns the program's upper-case short names into real host paths below a drive's root directory.
 * A drive letter is first opened as a DriveRoot, and every later lookup goes through that
 * descriptor, so no path is resolved outside the root. A path is found one component at a time:
 * the directory reached so far is listed, the entry answering to the short name is picked, and its
 * host name extends the path for the next round. Nothing is cached, so each lookup reads the
 * directories again.
 */
#include "console/files/host_lookup.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <memory>

#include "console/failure.hpp"
#include "console/file_descriptor.hpp"
#include "console/files/host_errors.hpp"

namespace pagewerk {

namespace {

struct DirectoryCloser {
  void operator()(DIR* directory) const { ::closedir(directory); }
};

bool missingError(int error) { return error == ENOENT || error == ENOTDIR; }

// A drive setting that can name no directory: nothing there, a file on the
// way, a name the host cannot look up (too long as a whole or in one
// component) or links in a loop. Such a drive is not ready, whatever the
// reason; only a refusal of access says something else.
bool namesNoDirectory(int error) { return missingError(error) || error == ENAMETOOLONG || error == ELOOP; }

}  // namespace

DriveDirectories driveDirectoriesOf(const Settings& settings) {
  DriveDirectories drives;
  drives.currentDrive = 'C';
  for (const auto& [letter, directory] : settings.drives) drives.currentDirectory[letter] = {};
  // C is the current drive, so it gets an entry even when the settings have none; a relative name
  // on it then parses instead of failing with 68.
  drives.currentDirectory.try_emplace('C');
  return drives;
}

std::optional<DriveRoot> driveRoot(const Settings& settings, char drive) {
  const auto found = settings.drives.find(drive);
  if (found == settings.drives.end()) return std::nullopt;
  DriveRoot root = DriveRoot::open(found->second);
  if (!root.isOpen()) {
    if (namesNoDirectory(errno)) raiseFailure(failure::diskNotReady);
    raiseHostError(errno, HostAccess::search);
  }
  root.setNameCoding(settings.utf8HostNames ? HostNameCoding::utf8 : HostNameCoding::bytes);
  return root;
}

std::optional<std::vector<HostEntry>> visibleEntries(const DriveRoot& root, const std::filesystem::path& directory) {
  const int descriptor = root.openBeneath(directory, O_RDONLY | O_DIRECTORY);
  if (descriptor < 0 && missingError(errno)) return std::nullopt;
  if (descriptor < 0) raiseHostError(errno, HostAccess::search);
  // Closes the descriptor if fdopendir fails, since only a successful call takes it over.
  FileDescriptor opened(descriptor);
  std::unique_ptr<DIR, DirectoryCloser> listing(::fdopendir(descriptor));
  if (!listing) raiseHostError(errno, HostAccess::search);
  opened.release();  // the listing owns it now
  std::vector<HostEntry> entries;
  std::map<std::string, std::size_t, std::less<>> byShortName;
  for (;;) {
    // readdir returns null both at the end and on an error; only an errno cleared before the call
    // tells them apart.
    errno = 0;
    const dirent* entry = ::readdir(listing.get());
    if (!entry) {
      if (errno != 0) raiseHostError(errno, HostAccess::search);
      break;
    }
    const std::string hostName = entry->d_name;
    std::optional<std::string> shortName = shortNameOfHostEntry(hostName, root.nameCoding());
    // This also drops "." and "..", because a short name cannot begin with a dot.
    if (!shortName) continue;
    // The map holds an index, not a pointer, because entries may move as the vector grows.
    const auto [place, isNew] = byShortName.try_emplace(*shortName, entries.size());
    if (isNew) {
      entries.push_back({hostName, std::move(*shortName)});
      continue;
    }
    HostEntry& holder = entries[place->second];
    const bool holderExact = programNameOf(holder.hostName, root.nameCoding()) == holder.shortName;
    const bool challengerExact = programNameOf(hostName, root.nameCoding()) == holder.shortName;
    // The result does not depend on listing order: of readme.txt and ReadMe.Txt the second wins,
    // as R sorts before r in bytes, and README.TXT displaces either and then stays.
    if (!holderExact && (challengerExact || hostName < holder.hostName)) holder.hostName = hostName;
  }
  return entries;
}

const HostEntry* findEntry(const std::vector<HostEntry>& entries, std::string_view shortName) {
  for (const HostEntry& entry : entries) {
    // The comparison is exact, so the name sought must already be in upper case. The pointer lasts
    // only as long as the vector is unchanged.
    if (entry.shortName == shortName) return &entry;
  }
  return nullptr;
}

std::optional<std::filesystem::path> findDirectory(const DriveRoot& root, const std::vector<std::string>& components,
                                                   std::size_t count) {
  // An empty path stands for the root itself, which is also the answer when count is 0.
  std::filesystem::path directory;
  for (std::size_t i = 0; i < count; ++i) {
    const std::optional<std::vector<HostEntry>> entries = visibleEntries(root, directory);
    if (!entries) return std::nullopt;
    const HostEntry* entry = findEntry(*entries, components[i]);
    if (!entry) return std::nullopt;
    directory /= entry->hostName;
    const HostKind kind = hostKindOf(root, directory);
    if (kind == HostKind::outside) raiseFailure(failure::pathFileAccessError);
    if (kind != HostKind::directory) return std::nullopt;
  }
  return directory;
}

std::uint64_t freeBytesAt(const DriveRoot& root) {
  struct statvfs space {};
  if (::fstatvfs(root.descriptor(), &space) != 0) raiseHostError(errno, HostAccess::search);
  // f_bavail counts blocks of f_frsize bytes: 1000 blocks of 4096 give 4096000. Widening first
  // keeps the product from overflowing a narrower type.
  return static_cast<std::uint64_t>(space.f_bavail) * space.f_frsize;
}

HostKind hostKindOf(const DriveRoot& root, const std::filesystem::path& path) {
  // O_PATH does not open the entry for input or output, so a pipe cannot block here and an
  // unreadable file still shows its kind.
  const FileDescriptor descriptor(root.openBeneath(path, O_PATH));
  if (descriptor.get() < 0) return errno == EXDEV ? HostKind::outside : HostKind::missing;
  struct stat status {};
  if (::fstat(descriptor.get(), &status) != 0) return HostKind::missing;
  if (S_ISDIR(status.st_mode)) return HostKind::directory;
  if (S_ISREG(status.st_mode)) return HostKind::regularFile;
  return HostKind::special;
}

}  // namespace pagewerk
