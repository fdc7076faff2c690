#pragma once
// A tmpfs of a given size mounted in a temporary directory, for tests that
// need a file system whose free space is known: a full disk, or one larger
// than 32 bits can count. Mounting needs root (as in CI); elsewhere, or where
// mounting is not allowed, skipReason() says why and the test skips.

#include <string>

#include "support/test_session.hpp"

namespace pagewerk::testing {

class MountedTmpfs {
 public:
  explicit MountedTmpfs(const std::string& size);  // as tmpfs takes it: "64k", "5g"
  ~MountedTmpfs();
  MountedTmpfs(const MountedTmpfs&) = delete;
  MountedTmpfs& operator=(const MountedTmpfs&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& skipReason() const { return skipReason_; }
  const std::filesystem::path& path() const { return mountPoint_; }

 private:
  TempDir holder_;
  std::filesystem::path mountPoint_;
  bool mounted_ = false;
  std::string skipReason_;
};

}  // namespace pagewerk::testing
