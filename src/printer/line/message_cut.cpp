#include "printer/line/message_cut.hpp"

#include <algorithm>

namespace pagewerk {

namespace {
// The printer's carriage return and line feed after a closer.
constexpr std::size_t lineEndLength = 2;
}  // namespace

std::optional<MessageCut> cutMessage(std::string_view receivedText, CutPatience patience) {
  if (receivedText.find(messageOpener) == std::string_view::npos) {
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
