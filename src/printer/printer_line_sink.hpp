#pragma once
// The page stream's sink when it goes to the printer: each stream line is
// sent on the printer line like on any channel (ended by the byte 13 there),
// and after each text line the reporter is told what went out and what the
// printer answered; after each page, that the page ended.

#include <string_view>

#include "pages/channel_lines.hpp"

namespace pagewerk {

class BodyProgress;
class JobBody;
class OperationReporter;

class PrinterLineSink final : public ChannelLineSink {
 public:
  PrinterLineSink(Session& session, int channel, OperationReporter& reporter, const BodyProgress& body,
                  JobBody& output)
      : ChannelLineSink(session, channel), session_(session), reporter_(reporter), body_(body), output_(output) {}
  // Through the compressed job when the body goes compressed.
  void line(std::initializer_list<std::string_view> items) override;
  void textLineWritten(std::string_view piece) override;
  void pageEnded() override;
  void fontChosen(bool reencoded) override;
  // None: every line is reported as it goes.
  LentRoom room(char* written, std::size_t size) override;

 private:
  Session& session_;
  OperationReporter& reporter_;
  const BodyProgress& body_;
  JobBody& output_;
  bool reencoded_ = false;
};

}  // namespace pagewerk
