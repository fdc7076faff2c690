#include "pages/channel_lines.hpp"

#include "console/channels.hpp"

namespace pagewerk {

bool ChannelLineSource::atEnd() { return pagewerk::atEnd(session_, channel_); }

std::string ChannelLineSource::readLine() { return readTextLine(session_, channel_); }

void ChannelLineSink::line(std::initializer_list<std::string_view> items) {
  for (std::string_view item : items) putText(session_, channel_, item);
  endLine(session_, channel_);
}

}  // namespace pagewerk
