#pragma once
// Cutting the printer's replies into messages. A message is framed as
// "%%[" text "]%%" and followed by the printer's carriage return and line
// feed; text without an opener is a message of its own.

#include <optional>
#include <string>
#include <string_view>

namespace pagewerk {

inline constexpr std::string_view messageOpener = "%%[";
inline constexpr std::string_view messageCloser = "]%%";

struct MessageCut {
  std::string message;  // what is shown (may be empty)
  std::string rest;     // what stays in receivedText
};

// How long the monitor has already waited, as the cut needs to know it.
struct CutPatience {
  // An opener has waited long enough for its closer: show what arrived.
  bool closerOverdue = false;
  // A closer at the very end has waited long enough for its line end.
  bool lineEndOverdue = false;
};

// The next message of receivedText, or nothing when the monitor should read
// on: an opener without a closer yet (or the "%" or "%%" an opener begins
// with, at the very end), or a closer with fewer than the two bytes after it
// that the cut drops. With an opener, the message runs to the
// first closer anywhere (inclusive) and the closer's two following bytes are
// dropped; without one, the message is everything.
std::optional<MessageCut> cutMessage(std::string_view receivedText, CutPatience patience = {});

}  // namespace pagewerk
