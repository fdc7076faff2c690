#pragma once
// The page stream's sink when it goes to the printer: each stream line is
// sent on the printer line like on any channel (ended by the byte 13 there),
// and after each text line the user sees what went out and what the printer
// answered; after each page, a mark in the progress window.

#include <string_view>

#include "pages/channel_lines.hpp"

namespace pagewerk {

class PrinterLineSink final : public ChannelLineSink {
 public:
  PrinterLineSink(Session& session, int channel) : ChannelLineSink(session, channel), session_(session) {}
  void textLineWritten(std::string_view piece) override;
  void pageEnded() override;
  // None: the user sees every line as it goes.
  LentRoom room(char* written, std::size_t size) override;

 private:
  Session& session_;
};

}  // namespace pagewerk
