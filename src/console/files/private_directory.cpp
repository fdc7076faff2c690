#include "console/files/private_directory.hpp"

#include <cerrno>
#include <cstdlib>
#include <string>

namespace pagewerk {

PrivateDirectoryStart PrivateDirectory::create(std::string_view prefix) {
  const char* base = std::getenv("TMPDIR");
  const std::filesystem::path parent = (base && *base) ? base : "/tmp";
  std::string pattern = (parent / (std::string(prefix) + "-XXXXXX")).string();
  // mkdtemp makes it 0700 and never takes over a name that exists.
  if (mkdtemp(pattern.data()) == nullptr) return {nullptr, errno};
  return {std::unique_ptr<PrivateDirectory>(new PrivateDirectory(pattern)), 0};
}

// remove_all does not follow symbolic links: only what lies in the directory goes.
PrivateDirectory::~PrivateDirectory() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace pagewerk
