#pragma once
// Where the backend speaks: its lines in CUPS's backend language on standard
// error, one write each, and what the printer sends back on the back channel
// (descriptor 3), where CUPS opened one for the job's filters to read.

#include <string>
#include <string_view>

namespace pagewerk {

class BackendOutput {
 public:
  // backChannel: descriptor 3 when it was open (a pipe or socket) before the
  // program opened anything of its own; -1 for none.
  explicit BackendOutput(int backChannel) : backChannel_(backChannel) {}

  // One line, its line end added.
  void line(std::string_view text) const;
  // Bytes from the printer, as they came. Nobody need read them: what the
  // channel cannot take at once is dropped rather than holding the job.
  void relay(std::string_view bytes) const;

  // Descriptor 3 if it is a back channel: looked at before anything else
  // of the program's is opened, since any descriptor opened later could be 3.
  static int backChannelAtStart();

 private:
  int backChannel_;
};

}  // namespace pagewerk
