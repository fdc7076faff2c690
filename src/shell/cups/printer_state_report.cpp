/*
 * Translates printer messages into CUPS backend lines. linesFor splits a message at its frame:
 * what precedes it becomes a debug line, and the framed text is cleaned, shown, and then read as
 * fields for state, error and page lines. The condition last set is remembered between calls, so
 * one report object must see a job's messages in order, with clearConditions called at the end to
 * withdraw what is still set.
 */
#include "shell/cups/printer_state_report.hpp"

#include <algorithm>
#include <initializer_list>

#include "printer/line/message_cut.hpp"

namespace pagewerk {

namespace {

// CUPS takes a message line of up to 2047 bytes; a printer that says more
// says nothing a queue's state message could show anyway.
constexpr std::size_t longestText = 1000;

// Changes ASCII letters only, so the result does not depend on the locale.
std::string lowerCase(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
  return lower;
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

bool containsAny(std::string_view text, std::initializer_list<std::string_view> parts) {
  return std::any_of(parts.begin(), parts.end(), [&](std::string_view part) { return contains(text, part); });
}

std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  // Text of blanks alone gives an empty view; past this test the search from the end must find a
  // character.
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// One line of printable ASCII: each line end or other control byte (and any
// byte of another character set, which the printer does not tell) becomes a
// blank, so that a message can never start a second backend line.
std::string printable(std::string_view text) {
  std::string line;
  for (const char c : text.substr(0, longestText)) {
    // As a signed char, a byte above 127 would be negative and pass for a control byte.
    const auto byte = static_cast<unsigned char>(c);
    line += (byte < 32 || byte == 127) ? ' ' : (byte > 127 ? '?' : c);
  }
  return std::string(trimmed(line));
}

// A message's fields: "key: value" pieces separated by semicolons.
struct Field {
  std::string key;  // lower case
  // A view into the text given to fieldsOf, which must outlive the field.
  std::string_view value;
};

// Pieces without a colon are skipped, and only the first colon splits, so a value may hold others.
// "Status: busy; page: 3" gives "status" with "busy" and "page" with "3". The last piece needs no
// semicolon: its end is the body's size, and the next start lies past it, which ends the loop.
std::vector<Field> fieldsOf(std::string_view body) {
  std::vector<Field> fields;
  for (std::size_t start = 0; start <= body.size();) {
    const std::size_t end = std::min(body.find(';', start), body.size());
    const std::string_view piece = body.substr(start, end - start);
    if (const std::size_t colon = piece.find(':'); colon != std::string_view::npos) {
      fields.push_back({lowerCase(trimmed(piece.substr(0, colon))), trimmed(piece.substr(colon + 1))});
    }
    start = end + 1;
  }
  return fields;
}

// The key must be given in lower case, as the fields hold it; of duplicate keys the first wins.
std::optional<std::string_view> fieldValue(const std::vector<Field>& fields, std::string_view key) {
  for (const Field& field : fields) {
    if (field.key == key) return field.value;
  }
  return std::nullopt;
}

bool isNumber(std::string_view text) {
  // Empty text is refused explicitly, since all_of accepts it.
  return !text.empty() && text.size() <= 9 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string_view conditionKeyword(PrinterCondition condition) {
  switch (condition) {
    case PrinterCondition::mediaEmpty: return "media-empty-error";
    case PrinterCondition::mediaJam: return "media-jam-error";
    case PrinterCondition::doorOpen: return "door-open-error";
    case PrinterCondition::offline: return "offline-report";
    case PrinterCondition::other: break;
  }
  return "other-error";
}

PrinterCondition conditionOf(std::string_view reason) {
  const std::string words = lowerCase(reason);
  // A jam first: its reason often names the paper too ("paper jam").
  if (contains(words, "jam")) return PrinterCondition::mediaJam;
  if (containsAny(words, {"out of paper", "paper out", "no paper", "paper empty", "tray empty", "add paper", "load paper"})) {
    return PrinterCondition::mediaEmpty;
  }
  // Both words are needed: "cover open" matches, while a reason that only mentions a cover falls
  // through.
  if (containsAny(words, {"cover", "door", "lid"}) && contains(words, "open")) return PrinterCondition::doorOpen;
  if (containsAny(words, {"off line", "offline", "off-line"})) return PrinterCondition::offline;
  return PrinterCondition::other;
}

std::vector<std::string> PrinterStateReport::linesFor(std::string_view message) {
  std::vector<std::string> lines;
  const std::size_t opener = message.find(messageOpener);
  const std::string before = printable(message.substr(0, opener));
  if (!before.empty()) lines.push_back("DEBUG: The printer said: " + before);
  if (opener == std::string_view::npos) return lines;

  std::string_view body = message.substr(opener + messageOpener.size());
  // A frame without its closer is taken to the end of the message.
  if (const std::size_t closer = body.find(messageCloser); closer != std::string_view::npos) body = body.substr(0, closer);
  const std::string text = printable(body);
  if (text.empty()) return lines;
  lines.push_back("INFO: " + text);

  // The fields point into text, so text must stay unchanged while they are used.
  const std::vector<Field> fields = fieldsOf(text);
  if (const auto reason = fieldValue(fields, "printererror")) {
    const PrinterCondition condition = conditionOf(*reason);
    // An empty held_ differs from every condition, so the first error only adds a reason. A
    // repeated error adds no line, and a changed one, such as a jam after empty media, removes the
    // old reason before setting the new.
    if (held_ != condition) {
      if (held_) lines.push_back("STATE: -" + std::string(conditionKeyword(*held_)));
      lines.push_back("STATE: +" + std::string(conditionKeyword(condition)));
      held_ = condition;
    }
  } else if (fieldValue(fields, "status") && held_) {
    // The printer's state without an error: whatever it reported is over.
    lines.push_back("STATE: -" + std::string(conditionKeyword(*held_)));
    held_.reset();
  }
  if (fieldValue(fields, "error")) {
    lines.push_back("ERROR: The printer reported a PostScript error in the job: " + text);
    // Stays set for the life of the object; clearConditions does not touch it.
    jobFailed_ = true;
  }
  // CUPS reads a page number and a copy count here, so page 3 gives "PAGE: 3 1". A value that is
  // not a plain number gives no line.
  if (const auto page = fieldValue(fields, "page"); page && isNumber(*page)) {
    lines.push_back("PAGE: " + std::string(*page) + " 1");
  }
  return lines;
}

// Forgetting the condition as it is withdrawn makes a second call return nothing.
std::vector<std::string> PrinterStateReport::clearConditions() {
  std::vector<std::string> lines;
  if (held_) lines.push_back("STATE: -" + std::string(conditionKeyword(*held_)));
  held_.reset();
  return lines;
}

}  // namespace pagewerk
