#pragma once
// The menu's side of the printer operations: the connection dialogue, the
// style menu, the sending screen with its echo and message window, the
// reset's warning and its closing prompt.

#include <string>

#include "printer/operation_reporter.hpp"

namespace pagewerk {

class Session;

class ScreenReporter final : public OperationReporter {
 public:
  explicit ScreenReporter(Session& session) : session_(session) {}

  bool connect() override;
  PrintStyle chooseStyle() override;
  // The sending screen comes up with the first status line, which stands
  // in the first row of the progress window.
  void conversionStatus(std::string_view status) override;
  // Below the status line, then "Press return to continue".
  void notConverted(std::string_view reason) override;
  void sendingStarts(std::optional<std::uint64_t> bodySize) override;
  void sent(std::string_view shown, const SendProgress& progress) override;
  void pageEnded() override;
  // In row 1, after the heading.
  void compressedSoFar(std::string_view name, std::optional<int> percent) override;
  // In row 2 of the sending screen, under its heading.
  void localeEncodingDecodes(std::string_view encodingName) override;
  void jobSent(const SendProgress&) override {}
  void messageReceived(std::string_view message) override;
  void resetStarts() override;
  void resetDone() override;

 private:
  Session& session_;
  bool conversionShown_ = false;
  std::string statusShown_;
};

}  // namespace pagewerk
