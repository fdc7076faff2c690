#include "console/files/drive_root.hpp"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace pagewerk {

namespace {

// As many links as the kernel itself follows in one name.
constexpr int linkLimit = 40;
// openat2 gives up with EAGAIN when a rename elsewhere raced its check of
// "..": asking again is what it expects.
constexpr int raceRetries = 16;

void appendComponents(std::deque<std::string>& into, std::deque<std::string>::iterator at, std::string_view path) {
  std::vector<std::string> parts;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    if (!part.empty() && part != ".") parts.emplace_back(part);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  into.insert(at, parts.begin(), parts.end());
}

// The directories a walk has entered below the root, closed when it ends.
class WalkedDirectories {
 public:
  explicit WalkedDirectories(int root) : root_(root) {}

  int current() const { return entered_.empty() ? root_ : entered_.back().get(); }
  void enter(FileDescriptor directory) { entered_.push_back(std::move(directory)); }
  // False at the root: its parent is outside.
  bool leave() {
    if (entered_.empty()) return false;
    entered_.pop_back();
    return true;
  }

 private:
  int root_;
  std::vector<FileDescriptor> entered_;
};

// The target of a symbolic link in a directory; nothing (errno kept) when
// the entry is not a link.
bool linkTarget(int directory, const std::string& name, std::string& target) {
  const int error = errno;
  char buffer[PATH_MAX];
  const ssize_t length = ::readlinkat(directory, name.c_str(), buffer, sizeof buffer);
  if (length < 0) {
    errno = error;
    return false;
  }
  target.assign(buffer, static_cast<std::size_t>(length));
  return true;
}

bool isLink(int descriptor) {
  struct stat status {};
  return ::fstat(descriptor, &status) == 0 && S_ISLNK(status.st_mode);
}

}  // namespace

DriveRoot DriveRoot::open(const std::filesystem::path& hostDirectory, BeneathResolution resolution) {
  return DriveRoot(::open(hostDirectory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC), resolution);
}

int DriveRoot::openBeneath(const std::filesystem::path& relative, int flags, mode_t mode) const {
  if (resolution_ == BeneathResolution::walk) return walkBeneath(relative, flags, mode);
  open_how how{};
  how.flags = static_cast<std::uint64_t>(flags | O_CLOEXEC);
  // openat2 refuses a mode that nothing would be created with.
  how.mode = (flags & O_CREAT) != 0 ? mode : 0;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  const std::string path = relative.empty() ? "." : relative.string();
  for (int attempt = 0;; ++attempt) {
    const long descriptor = ::syscall(SYS_openat2, descriptor_.get(), path.c_str(), &how, sizeof how);
    if (descriptor >= 0) return static_cast<int>(descriptor);
    // ENOSYS: a kernel before openat2. EPERM: a container's system-call
    // filter that refuses calls it does not know instead of saying so. The
    // walk answers the same names; where EPERM was the file's own answer
    // (an immutable file), the walk gives it again.
    if (errno == ENOSYS || errno == EPERM) {
      resolution_ = BeneathResolution::walk;
      return walkBeneath(relative, flags, mode);
    }
    if (errno != EAGAIN || attempt >= raceRetries) return -1;
  }
}

// Each component is opened with O_NOFOLLOW from the directory before it, so
// the kernel never follows a link on its own; a link's target is put in
// front of what is left of the name and walked the same way, and ".." never
// climbs past the root.
int DriveRoot::walkBeneath(const std::filesystem::path& relative, int flags, mode_t mode) const {
  std::deque<std::string> pending;
  appendComponents(pending, pending.end(), relative.string());
  WalkedDirectories walked(descriptor_.get());
  int linksFollowed = 0;
  for (;;) {
    if (pending.empty()) return ::openat(walked.current(), ".", flags | O_CLOEXEC, mode);
    const std::string name = std::move(pending.front());
    pending.pop_front();
    if (name == "..") {
      if (!walked.leave()) {
        errno = EXDEV;
        return -1;
      }
      continue;
    }
    const bool last = pending.empty();
    FileDescriptor opened(last ? ::openat(walked.current(), name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode)
                               : ::openat(walked.current(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    // With O_PATH, O_NOFOLLOW opens a link itself instead of refusing it.
    if (opened.get() >= 0 && !(last && (flags & O_PATH) != 0 && isLink(opened.get()))) {
      if (last) return opened.release();
      walked.enter(std::move(opened));
      continue;
    }
    if (opened.get() >= 0) {
      opened.reset();
    } else if (errno != ELOOP && errno != ENOTDIR) {
      return -1;  // refused for what the entry is, not for being a link (EEXIST, say)
    }
    std::string target;
    if (!linkTarget(walked.current(), name, target)) return -1;
    if (++linksFollowed > linkLimit) {
      errno = ELOOP;
      return -1;
    }
    if (target.empty()) {
      errno = ENOENT;
      return -1;
    }
    if (target.front() == '/') {
      errno = EXDEV;
      return -1;
    }
    appendComponents(pending, pending.begin(), target);
  }
}

}  // namespace pagewerk
