#include "pages/channel_lines.hpp"

#include "console/channels.hpp"

namespace pagewerk {

bool ChannelLineSource::atEnd() { return pagewerk::atEnd(session_, channel_); }

void ChannelLineSource::readLine(std::string& into) { readTextLine(session_, channel_, into); }

void ChannelLineSink::line(std::initializer_list<std::string_view> items) {
  putTextLine(session_, channel_, items);
}

}  // namespace pagewerk
