#pragma once
// The page stream's source and sink on open channels: lines are read with the
// text-file reading rules of the channel, and each stream line is written as
// its items followed by the channel's own line end (13 10 on a file).

#include <initializer_list>
#include <string>
#include <string_view>

#include "pages/line_sink.hpp"

namespace pagewerk {

class Channel;
class Session;

// The channel must stay open while the stream reads it: it is looked up
// once, when the source is made.
class ChannelLineSource final : public LineSource {
 public:
  ChannelLineSource(Session& session, int channel);
  bool atEnd() override;
  std::size_t readLines(std::span<std::string_view> lines, std::string& room) override;
  bool textBeyondAscii() override;
  bool lineGoesOn() override;

 private:
  Session& session_;
  Channel& channel_;
};

// Lends the room of a channel that has some (a file), so that the stream
// writes its lines straight into the channel's buffer.
class ChannelLineSink : public LineSink {
 public:
  ChannelLineSink(Session& session, int channel) : session_(session), channel_(channel) {}
  void line(std::initializer_list<std::string_view> items) override;
  LentRoom room(char* written, std::size_t size) override;

 private:
  Session& session_;
  int channel_;
};

}  // namespace pagewerk
