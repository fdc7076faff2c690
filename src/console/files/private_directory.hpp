#pragma once
// A directory of the program's own among the host's temporary files: only
// this user can enter it, and it goes, with everything in it, when the object
// goes, whichever way its owner leaves.

#include <filesystem>
#include <memory>
#include <string_view>

namespace pagewerk {

class PrivateDirectory;

// The directory, or the host's error number when it could not be made.
struct PrivateDirectoryStart {
  std::unique_ptr<PrivateDirectory> directory;
  int error = 0;
};

class PrivateDirectory {
 public:
  // Makes prefix-XXXXXX (mode 0700) in $TMPDIR, or in /tmp without it.
  static PrivateDirectoryStart create(std::string_view prefix);

  ~PrivateDirectory();
  PrivateDirectory(const PrivateDirectory&) = delete;
  PrivateDirectory& operator=(const PrivateDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  explicit PrivateDirectory(std::filesystem::path path) : path_(std::move(path)) {}
  std::filesystem::path path_;
};

}  // namespace pagewerk
