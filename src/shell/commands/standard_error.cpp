#include "shell/commands/standard_error.hpp"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

namespace pagewerk {

namespace {
constexpr std::string_view eraseToLineEnd = "\x1b[K";
constexpr std::size_t assumedWidth = 80;
}  // namespace

StandardError::StandardError(int descriptor) : descriptor_(descriptor), terminal_(::isatty(descriptor) == 1) {}

// Nothing more can be done about a standard error that takes nothing.
void StandardError::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor_, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

void StandardError::line(std::string_view text) {
  std::string out;
  if (progressShown_) out = std::string("\r") + std::string(eraseToLineEnd);
  progressShown_ = false;
  out += "pagewerk: ";
  out += text;
  out += '\n';
  write(out);
}

void StandardError::progress(std::string_view text) {
  if (!terminal_) return;
  winsize size{};
  std::size_t width = assumedWidth;
  if (::ioctl(descriptor_, TIOCGWINSZ, &size) == 0 && size.ws_col > 1) width = size.ws_col;
  // The last column stays free: a line that fills it wraps on some terminals.
  text = text.substr(0, width - 1);
  write(std::string("\r") + std::string(text) + std::string(eraseToLineEnd));
  progressShown_ = true;
}

void StandardError::endProgress() {
  if (!progressShown_) return;
  write(std::string("\r") + std::string(eraseToLineEnd));
  progressShown_ = false;
}

}  // namespace pagewerk
