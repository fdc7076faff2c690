/*
 * Builds the level query, finds its answer in a message and keeps the level in the session
 * together with the device it came through.
 */
#include "printer/line/language_level.hpp"

#include <cctype>

#include "console/session.hpp"

namespace pagewerk {

namespace {
constexpr std::string_view answerStart = "%%[ languagelevel: ";
constexpr std::string_view answerEnd = " ]%%";
}  // namespace

std::string languageLevelQuery() {
  // The doubled backslashes leave the escapes to PostScript, so the query itself holds no line end
  // before its last byte.
  return "/languagelevel where { pop languagelevel } { 1 } ifelse "
         "(%%[ languagelevel: ) print 10 string cvs print ( ]%%\\r\\n) print flush\r";
}

// Text before the opener is shown with a message, so the answer is looked
// for anywhere in it.
std::optional<int> languageLevelIn(std::string_view message) {
  const std::size_t start = message.find(answerStart);
  if (start == std::string_view::npos) return std::nullopt;
  std::string_view rest = message.substr(start + answerStart.size());
  int level = 0;
  std::size_t digits = 0;
  // Three digits at most keep the number small; with 1234 the 4 stands where the closing text must
  // be, and there is no level.
  while (digits < rest.size() && digits < 3 && std::isdigit(static_cast<unsigned char>(rest[digits]))) {
    level = level * 10 + (rest[digits] - '0');
    ++digits;
  }
  // An echo of the query fails here too, since a parenthesis follows its opener, not a digit.
  if (digits == 0 || !rest.substr(digits).starts_with(answerEnd)) return std::nullopt;
  return level;
}

std::optional<int> knownLanguageLevel(const Session& session) {
  if (session.knownPrinter.line != session.settings.com1Device) return std::nullopt;
  return session.knownPrinter.languageLevel;
}

void keepLanguageLevel(Session& session, int level) {
  session.knownPrinter = {session.settings.com1Device, level};
}

void forgetPrinter(Session& session) { session.knownPrinter = {}; }

}  // namespace pagewerk
