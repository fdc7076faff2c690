/*
 * Writes the backend's lines to standard error and the printer's bytes to the back channel through
 * one loop, which gives up quietly when the receiver takes no more. No caller learns of such a
 * loss.
 */
#include "shell/cups/backend_output.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace pagewerk {

namespace {

constexpr int backChannelDescriptor = 3;

void writeAll(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
    if (written > 0) {
      // A write may take only part: after 4 of 10 bytes, the loop goes on with the remaining 6.
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else {
      // A reader that went away, or (non-blocking) one that does not read.
      return;
    }
  }
}

}  // namespace

void BackendOutput::line(std::string_view text) const {
  std::string whole(text);
  whole += '\n';
  writeAll(STDERR_FILENO, whole);
}

void BackendOutput::relay(std::string_view bytes) const {
  if (backChannel_ >= 0) writeAll(backChannel_, bytes);
}

int BackendOutput::backChannelAtStart() {
  struct stat status {};
  if (::fstat(backChannelDescriptor, &status) != 0) return -1;
  if (!S_ISFIFO(status.st_mode) && !S_ISSOCK(status.st_mode)) return -1;
  const int flags = ::fcntl(backChannelDescriptor, F_GETFL);
  // Printer bytes need a descriptor open for writing. The flags are kept so that O_NONBLOCK is
  // added to them, not put in their place.
  if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY) return -1;
  ::fcntl(backChannelDescriptor, F_SETFL, flags | O_NONBLOCK);
  ::fcntl(backChannelDescriptor, F_SETFD, FD_CLOEXEC);
  return backChannelDescriptor;
}

}  // namespace pagewerk
