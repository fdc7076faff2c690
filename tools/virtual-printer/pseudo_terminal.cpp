/*
 * Opens a pseudo-terminal pair for the printer's line and, separately, keeps a symbolic link at a
 * chosen path. The constructors do all the work or throw with the errno text appended; the
 * destructors close the descriptors and remove the link.
 */
#include "pseudo_terminal.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace virtual_printer {

namespace {
[[noreturn]] void fail(const std::string& what) { throw std::runtime_error(what + ": " + std::strerror(errno)); }
}  // namespace

PseudoTerminal::PseudoTerminal() {
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0) fail("posix_openpt");
  // Both calls must come before the slave is opened below: until unlockpt the slave side is
  // locked.
  if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0) fail("grantpt/unlockpt");
  const char* name = ::ptsname(master_);
  if (!name) fail("ptsname");
  // Copied because ptsname returns a static buffer that a later call may overwrite.
  slavePath_ = name;
  heldSlave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (heldSlave_ < 0) fail("open " + slavePath_);
  // Until the program sets its own modes the line must already be raw: a
  // cooked slave would echo the printer's replies back to it as job data.
  termios modes{};
  if (::tcgetattr(heldSlave_, &modes) == 0) {
    cfmakeraw(&modes);
    ::tcsetattr(heldSlave_, TCSANOW, &modes);
  }
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PseudoTerminal::~PseudoTerminal() {
  if (heldSlave_ >= 0) ::close(heldSlave_);
  if (master_ >= 0) ::close(master_);
}

SymbolicLink::SymbolicLink(std::string path, const std::string& target) : path_(std::move(path)) {
  struct stat existing {};
  // lstat looks at the link itself, so a dangling link left by an earlier run is still found and
  // replaced.
  if (::lstat(path_.c_str(), &existing) == 0) {
    if (!S_ISLNK(existing.st_mode)) {
      // Set by hand, since lstat succeeded and fail() takes its reason from errno.
      errno = EEXIST;
      fail("--link " + path_ + " exists and is not a symbolic link");
    }
    ::unlink(path_.c_str());
  }
  if (::symlink(target.c_str(), path_.c_str()) != 0) fail("symlink " + path_);
}

SymbolicLink::~SymbolicLink() { ::unlink(path_.c_str()); }

}  // namespace virtual_printer
