/*
 * Runs the page writer for real, but into a sink that adds up sizes and throws the text away. The
 * file is opened again by its path on a descriptor of its own, matched against the identity held
 * for the input, and read through a free channel, which is closed whether the count succeeds or
 * throws.
 */
#include "shell/commands/stream_size.hpp"

#include <fcntl.h>

#include <vector>

#include "console/files/channels.hpp"
#include "console/files/disk_file_channel.hpp"
#include "console/session.hpp"
#include "pages/channel_lines.hpp"
#include "pages/line_sink.hpp"
#include "pages/page_stream.hpp"
#include "shell/commands/host_files.hpp"

namespace pagewerk {

namespace {

// Lends one buffer over and over and counts what is written in it; every
// line ends with the printer line's 13.
class CountingSink final : public LineSink {
 public:
  void line(std::initializer_list<std::string_view> items) override {
    for (std::string_view item : items) count += item.size();
    count += lineEnd.size();
  }
  LentRoom room(char* written, std::size_t size) override {
    // written marks where the previous loan's text stops: 100 characters into the buffer adds 100.
    // The subtraction must come before the resize, which may move the buffer and leave written
    // pointing at freed memory.
    if (written != nullptr) count += static_cast<std::uint64_t>(written - buffer_.data());
    if (buffer_.size() < size) buffer_.resize(size);
    return {std::span<char>(buffer_), lineEnd};
  }
  std::uint64_t count = 0;

 private:
  static constexpr std::string_view lineEnd = "\r";
  std::vector<char> buffer_ = std::vector<char>(64 * 1024);
};

}  // namespace

std::optional<std::uint64_t> printedStreamSize(Session& session, const CommandInput& input, const PrintStyle& style) {
  if (input.path.empty() || !input.identity) return std::nullopt;
  const int descriptor = ::open(input.path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (descriptor < 0) return std::nullopt;
  // Asked of the open descriptor, not the path, so the file compared is the one read.
  if (regularFileIdentity(descriptor) != input.identity) {
    ::close(descriptor);
    return std::nullopt;
  }
  const int channel = freeChannel(session);
  session.channels.install(channel, std::make_unique<DiskFileChannel>(descriptor, ChannelMode::input, input.name));
  CountingSink count;
  try {
    ChannelLineSource source(session, channel);
    writePageStream(style, source, count, session.settings.textEncoding, session.settings.longLines);
  } catch (...) {
    closeChannel(session, {channel});
    throw;
  }
  closeChannel(session, {channel});
  return count.count;
}

}  // namespace pagewerk
