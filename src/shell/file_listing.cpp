#include "shell/file_listing.hpp"

#include <cstdint>
#include <vector>

#include "console/files/disk_files.hpp"
#include "console/failure.hpp"
#include "console/files/host_lookup.hpp"
#include "console/screen/screen_model.hpp"
#include "console/screen/screen_output.hpp"
#include "console/session.hpp"

namespace pagewerk {

namespace {

constexpr std::size_t entryWidth = 18;

struct Listed {
  std::string shortName;
  bool directory;
};

std::string padded(std::string_view text, std::size_t width) {
  std::string out(text);
  if (out.size() < width) out.append(width - out.size(), ' ');
  return out;
}

// The free space as a number item (sign position, digits, one blank). It can
// be far beyond what a 16- or 32-bit number holds, so it is not putInteger.
std::string byteCountItem(std::uint64_t bytes) {
  // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) about
  // the copy inside " " + std::to_string(...).
  std::string item(1, ' ');
  item += std::to_string(bytes);
  item += ' ';
  return item;
}

std::string headerOf(const FileName& mask, const DriveDirectories& drives) {
  std::string header{mask.drive, ':', '\\'};
  const std::vector<std::string>& current = drives.currentDirectory.at(mask.drive);
  for (std::size_t i = 0; i < current.size(); ++i) {
    if (i > 0) header += '\\';
    header += current[i];
  }
  return header;
}

// The matching entries of a host directory in the order the host lists them;
// a subdirectory's "." and ".." come first, as they do on the disk the
// listing imitates. Special host files count as system entries: not listed;
// neither are symbolic links that lead out of the drive, which no name can
// open, so that the listing shows exactly what can be typed back and opened.
std::vector<Listed> matchingEntries(const DriveRoot& root, const std::filesystem::path& directory, bool isRoot,
                                    std::string_view pattern) {
  std::vector<Listed> listed;
  if (!isRoot) {
    for (const char* dots : {".", ".."}) {
      if (matchesMask(dots, pattern)) listed.push_back({dots, true});
    }
  }
  const std::optional<std::vector<HostEntry>> entries = visibleEntries(root, directory);
  if (!entries) raiseFailure(failure::fileNotFound);
  for (const HostEntry& entry : *entries) {
    if (!matchesMask(entry.shortName, pattern)) continue;
    const HostKind kind = hostKindOf(root, directory / entry.hostName);
    if (kind == HostKind::directory || kind == HostKind::regularFile) {
      listed.push_back({entry.shortName, kind == HostKind::directory});
    }
  }
  return listed;
}

}  // namespace

std::string listingEntry(std::string_view shortName, bool directory) {
  const auto dot = shortName.find('.');
  const std::string_view namePart = shortName.substr(0, dot);
  const std::string_view extension = dot == std::string_view::npos ? std::string_view{} : shortName.substr(dot);
  return padded(namePart, 8) + padded(extension, 4) + (directory ? "<DIR> " : "      ");
}

void listFiles(Session& session, std::string_view mask) {
  const DriveDirectories drives = driveDirectoriesOf(session.settings);
  const FileName name = parseFileName(mask, drives);
  const std::optional<DriveRoot> root = driveRoot(session.settings, name.drive);
  if (!root) raiseFailure(failure::deviceUnavailable);

  putLine(session, headerOf(name, drives));

  // A mask that ends at a directory lists what is in it.
  const std::size_t depth = name.namesDirectory ? name.components.size() : name.components.size() - 1;
  const std::string pattern = name.namesDirectory ? "*.*" : name.components.back();
  const std::optional<std::filesystem::path> directory = findDirectory(*root, name.components, depth);
  if (!directory) raiseFailure(failure::fileNotFound);
  const std::vector<Listed> listed = matchingEntries(*root, *directory, depth == 0, pattern);
  if (listed.empty()) raiseFailure(failure::fileNotFound);

  for (const Listed& entry : listed) {
    putText(session, listingEntry(entry.shortName, entry.directory));
    const int column = session.screen.cursorColumn() - 1;
    if (column + static_cast<int>(entryWidth) >= ScreenModel::columns) endLine(session);
  }
  endLine(session);
  putText(session, byteCountItem(freeBytesAt(*root)));
  putLine(session, "Bytes free");
}

}  // namespace pagewerk
