#include "pages/channel_lines.hpp"

#include "console/channels.hpp"
#include "console/failure.hpp"
#include "console/session.hpp"

namespace pagewerk {

bool ChannelLineSource::atEnd() { return pagewerk::atEnd(session_, channel_); }

std::string_view ChannelLineSource::readLine(std::string& room) {
  // A conversion never waits for a key, so this is where SIGTERM or a closed
  // terminal is noticed: the program ends at the next line, its output
  // flushed, instead of writing on through a file of any size first.
  if (session_.terminal.terminationRequested()) raiseEnding(Failure::Kind::signal);
  return readTextLine(session_, channel_, room);
}

void ChannelLineSink::line(std::initializer_list<std::string_view> items) {
  putTextLine(session_, channel_, items);
}

}  // namespace pagewerk
