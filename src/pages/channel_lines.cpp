#include "pages/channel_lines.hpp"

#include "console/files/channels.hpp"
#include "console/failure.hpp"
#include "console/session.hpp"

namespace pagewerk {

ChannelLineSource::ChannelLineSource(Session& session, int channel)
    : session_(session), channel_(openChannelEntry(session, channel)) {}

bool ChannelLineSource::atEnd() { return channel_.atEnd(); }

std::size_t ChannelLineSource::readLines(std::span<std::string_view> lines, std::string& room) {
  // A conversion never waits for a key, so this is where SIGTERM or a closed
  // terminal is noticed: the program ends at the next run of lines, its
  // output flushed, instead of writing on through a file of any size first.
  if (session_.terminal.terminationRequested()) raiseEnding(Failure::Kind::signal);
  return channel_.readTextLines(lines, room);
}

bool ChannelLineSource::textBeyondAscii() { return channel_.textAheadBeyondAscii(); }
bool ChannelLineSource::lineGoesOn() { return channel_.textLineGoesOn(); }

void ChannelLineSink::line(std::initializer_list<std::string_view> items) {
  putTextLine(session_, channel_, items);
}

LentRoom ChannelLineSink::room(char* written, std::size_t size) {
  const Channel::OutputRoom room = outputRoom(session_, channel_, written, size);
  return {room.bytes, room.lineEnd};
}

}  // namespace pagewerk
