#include "pages/channel_lines.hpp"

#include "console/channels.hpp"

namespace pagewerk {

bool ChannelLineSource::atEnd() { return pagewerk::atEnd(session_, channel_); }

std::string ChannelLineSource::readLine() { return readTextLine(session_, channel_); }

void ChannelLineSink::line(std::initializer_list<std::string_view> items) {
  joined_.clear();
  for (std::string_view item : items) joined_ += item;
  putText(session_, channel_, joined_);
  endLine(session_, channel_);
}

}  // namespace pagewerk
