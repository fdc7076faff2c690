#pragma once
// Hears everything written on the screen, in order, as one byte string with
// '\n' for each line end: trailing blanks and scrolled-away rows included.

#include <string>

#include "console/screen/screen_model.hpp"

namespace pagewerk::testing {

class ScreenTranscript final : public ScreenListener {
 public:
  explicit ScreenTranscript(ScreenModel& screen) { screen.setListener(this); }
  void characterWritten(std::uint8_t code) override { text += static_cast<char>(code); }
  void lineEnded() override { text += '\n'; }
  std::string text;
};

}  // namespace pagewerk::testing
