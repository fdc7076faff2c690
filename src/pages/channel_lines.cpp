#include "pages/channel_lines.hpp"

#include "console/channels.hpp"

namespace pagewerk {

bool ChannelLineSource::atEnd() { return pagewerk::atEnd(session_, channel_); }

void ChannelLineSource::readLine(std::string& into) { readTextLine(session_, channel_, into); }

void ChannelLineSink::line(std::initializer_list<std::string_view> items) {
  std::size_t size = 0;
  for (std::string_view item : items) size += item.size();
  if (size > joinedLimit) {
    for (std::string_view item : items) putText(session_, channel_, item);
  } else {
    joined_.clear();
    for (std::string_view item : items) joined_ += item;
    putText(session_, channel_, joined_);
  }
  endLine(session_, channel_);
}

}  // namespace pagewerk
