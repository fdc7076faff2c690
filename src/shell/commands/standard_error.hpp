#pragma once
// A command's standard error: one line per thing it has to say, each
// beginning "pagewerk: ", and on a terminal the one progress line that is
// rewritten in place below them while a job goes.

#include <string>
#include <string_view>

namespace pagewerk {

class StandardError {
 public:
  // Whether a progress line may be drawn is the descriptor's: only on a terminal.
  explicit StandardError(int descriptor = 2);

  // "pagewerk: " text, on a line of its own above the progress line.
  void line(std::string_view text);
  // Rewrites the progress line (nothing when not on a terminal), cut to the
  // terminal's width so that it never wraps.
  void progress(std::string_view text);
  // Takes the progress line away.
  void endProgress();
  bool onTerminal() const { return terminal_; }

 private:
  void write(std::string_view bytes);

  int descriptor_;
  bool terminal_;
  bool progressShown_ = false;
};

}  // namespace pagewerk
