#pragma once
// A directory of the program's own among the host's temporary files: only
// this user can enter it, and it goes, with everything in it, when the object
// goes, whichever way its owner leaves.
//
// It is made and used through descriptors: the directory named by $TMPDIR is
// opened once, the private one is made and opened relative to it (never
// through a link), and every file in it is made relative to the private
// one's descriptor with O_EXCL and O_NOFOLLOW. A $TMPDIR that others may
// write and that lacks the sticky bit is refused: there another user could
// rename the private directory away and put a link of their own in its
// place, so nothing reached by its name could be trusted.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/file_descriptor.hpp"

namespace pagewerk {

class PrivateDirectory;

// The directory, or the host's error number and one line that says what the
// host refused, when it could not be made.
struct PrivateDirectoryStart {
  std::unique_ptr<PrivateDirectory> directory;
  int error = 0;
  std::string reason;
};

class PrivateDirectory {
 public:
  // Makes prefix-XXXXXX (mode 0700) in $TMPDIR, or in /tmp without it.
  static PrivateDirectoryStart create(std::string_view prefix);

  ~PrivateDirectory();
  PrivateDirectory(const PrivateDirectory&) = delete;
  PrivateDirectory& operator=(const PrivateDirectory&) = delete;

  // Where it is, for messages; the program itself reaches it by descriptor.
  const std::filesystem::path& path() const { return path_; }
  int descriptor() const { return directory_.get(); }
  // The descriptor of the directory it was made in, and its name there.
  int parentDescriptor() const { return parent_.get(); }
  const std::string& name() const { return name_; }
  // Called first when the object goes, while both descriptors are still
  // open (a record of them withdrawn, say).
  void beforeRemoval(std::function<void()> call) { beforeRemoval_ = std::move(call); }

  // A new file in it (mode 0600), opened with flags plus O_CREAT, O_EXCL,
  // O_NOFOLLOW and O_CLOEXEC; -1 and errno when it cannot be made.
  FileDescriptor createFile(const std::string& name, int flags);
  // A file in it, never through a link.
  FileDescriptor openFile(const std::string& name, int flags) const;

 private:
  PrivateDirectory(FileDescriptor parent, FileDescriptor directory, std::string name, std::filesystem::path path)
      : parent_(std::move(parent)), directory_(std::move(directory)), name_(std::move(name)), path_(std::move(path)) {}

  FileDescriptor parent_;
  FileDescriptor directory_;
  std::string name_;
  std::filesystem::path path_;
  std::function<void()> beforeRemoval_;
};

}  // namespace pagewerk
