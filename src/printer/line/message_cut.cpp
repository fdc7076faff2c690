#include "printer/line/message_cut.hpp"

#include <algorithm>

namespace pagewerk {

namespace {
// The printer's carriage return and line feed after a closer.
constexpr std::size_t lineEndLength = 2;

// The text ends with the first bytes of an opener ("%" or "%%"): the rest of
// it may be on its way. Percent signs that end a closer ("]%%", "]%") begin
// nothing.
bool endsInAnOpenerBegun(std::string_view text) {
  for (std::size_t length = messageOpener.size() - 1; length > 0; --length) {
    const std::string_view begun = messageOpener.substr(0, length);
    if (!text.ends_with(begun)) continue;
    const std::string_view before = text.substr(0, text.size() - length);
    return !before.ends_with(messageCloser.front());
  }
  return false;
}

}  // namespace

std::optional<MessageCut> cutMessage(std::string_view receivedText, CutPatience patience) {
  if (receivedText.find(messageOpener) == std::string_view::npos) {
    // An opener cut across two looks is held as an unclosed one is, so that
    // the message it begins is shown whole, not in pieces.
    if (endsInAnOpenerBegun(receivedText) && !patience.closerOverdue) return std::nullopt;
    return MessageCut{std::string(receivedText), {}};
  }
  const std::size_t closer = receivedText.find(messageCloser);
  if (closer == std::string_view::npos) {
    if (!patience.closerOverdue) return std::nullopt;
    return MessageCut{std::string(receivedText), {}};
  }
  const std::size_t messageEnd = closer + messageCloser.size();
  const std::size_t restStart = messageEnd + lineEndLength;
  if (restStart > receivedText.size() && !patience.lineEndOverdue) return std::nullopt;
  const std::size_t keepFrom = std::min(restStart, receivedText.size());
  return MessageCut{std::string(receivedText.substr(0, messageEnd)), std::string(receivedText.substr(keepFrom))};
}

}  // namespace pagewerk
