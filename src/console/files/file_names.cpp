#include "console/files/file_names.hpp"

#include <algorithm>

#include "console/cp437.hpp"
#include "console/failure.hpp"

namespace pagewerk {

namespace {

constexpr std::size_t namePartLength = 8;
constexpr std::size_t extensionLength = 3;

bool isSeparator(char c) { return c == '\\' || c == '/'; }
bool isWildcard(char c) { return c == '*' || c == '?'; }

bool isForbidden(char c) {
  const auto code = static_cast<unsigned char>(c);
  if (code < 32) return true;
  constexpr std::string_view forbidden = "\"+,:;<=>[]|";
  return forbidden.find(c) != std::string_view::npos;
}

// Upper case as the program's names have it: the letters and code page
// 437's accented letters that have capitals there, so that café and CAFÉ
// are one name.
char upper(char c) { return static_cast<char>(cp437Capital(static_cast<std::uint8_t>(c))); }

bool endsOrBeginsWithBlank(std::string_view field) {
  return !field.empty() && (field.front() == ' ' || field.back() == ' ');
}

std::string upperCase(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), upper);
  return out;
}

// One component in 8.3 form, in the case it came in; nothing when the
// component breaks the rules. A ninth character before any dot starts the
// extension, so a dot after it would be a second dot.
std::optional<std::string> shortComponent(std::string_view raw) {
  if (raw.empty() || raw.front() == '.') return std::nullopt;
  if (std::count(raw.begin(), raw.end(), '.') > 1) return std::nullopt;
  if (std::any_of(raw.begin(), raw.end(), isForbidden)) return std::nullopt;
  const auto dot = raw.find('.');
  std::string_view namePart = raw.substr(0, dot);
  std::string_view extension = dot == std::string_view::npos ? std::string_view{} : raw.substr(dot + 1);
  if (namePart.size() > namePartLength) {
    if (dot != std::string_view::npos) return std::nullopt;
    extension = namePart.substr(namePartLength);
    namePart = namePart.substr(0, namePartLength);
  }
  extension = extension.substr(0, std::min(extension.size(), extensionLength));
  // A blank at either end of a field cannot be seen in a listing, whose
  // fields are padded with blanks, nor typed back: an answer loses its
  // trailing blanks, and what is shown before the dot is not what is there.
  if (endsOrBeginsWithBlank(namePart) || endsOrBeginsWithBlank(extension)) return std::nullopt;
  std::string result(namePart);
  if (!extension.empty()) {
    result += '.';
    result += extension;
  }
  return result;
}

std::vector<std::string_view> splitAtSeparators(std::string_view text) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || isSeparator(text[i])) {
      pieces.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return pieces;
}

// A mask field ("*" filling the rest with "?") laid over a name field, both
// padded with blanks to the field's width.
bool fieldMatches(std::string_view name, std::string_view mask, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) {
    if (i < mask.size() && mask[i] == '*') return true;
    const char m = i < mask.size() ? mask[i] : ' ';
    const char n = i < name.size() ? name[i] : ' ';
    if (m != '?' && m != n) return false;
  }
  return true;
}

std::pair<std::string_view, std::string_view> fields(std::string_view shortName) {
  if (shortName == "." || shortName == "..") return {shortName, {}};
  const auto dot = shortName.find('.');
  if (dot == std::string_view::npos) return {shortName, {}};
  return {shortName.substr(0, dot), shortName.substr(dot + 1)};
}

}  // namespace

std::string FileName::fullPath() const {
  std::string path{drive, ':', '\\'};
  for (std::size_t i = 0; i < components.size(); ++i) {
    if (i > 0) path += '\\';
    path += components[i];
  }
  if (namesDirectory && !components.empty()) path += '\\';
  return path;
}

FileName parseFileName(std::string_view name, const DriveDirectories& drives) {
  FileName result;
  result.drive = drives.currentDrive;
  std::string_view rest = name;
  if (rest.size() >= 2 && rest[1] == ':') {
    result.drive = upper(rest[0]);
    rest.remove_prefix(2);
  }

  std::vector<std::string_view> pieces = splitAtSeparators(rest);
  const bool absolute = !rest.empty() && isSeparator(rest.front());
  std::vector<std::string> typed;
  if (absolute) {
    pieces.erase(pieces.begin());
  } else {
    const auto drive = drives.currentDirectory.find(result.drive);
    if (drive == drives.currentDirectory.end()) raiseFailure(failure::deviceUnavailable);
    result.components = drive->second;
    typed = drive->second;
  }

  result.namesDirectory = true;  // a drive alone, or nothing after its directory
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const std::string_view piece = pieces[i];
    const bool last = i + 1 == pieces.size();
    if (piece.empty() && last) {
      result.namesDirectory = true;
      continue;
    }
    if (piece == ".") {
      result.namesDirectory = true;
      continue;
    }
    if (piece == "..") {
      if (result.components.empty()) raiseFailure(failure::badFileName);
      result.components.pop_back();
      typed.pop_back();
      result.namesDirectory = true;
      continue;
    }
    const std::optional<std::string> component = shortComponent(piece);
    if (!component) raiseFailure(failure::badFileName);
    if (std::any_of(component->begin(), component->end(), isWildcard)) result.hasWildcard = true;
    result.components.push_back(upperCase(*component));
    typed.push_back(*component);
    result.namesDirectory = false;
  }
  if (!result.namesDirectory) result.typedLast = typed.back();
  if (result.fullPath().size() > maxFullPathLength) raiseFailure(failure::badFileName);
  return result;
}

std::string programNameOf(std::string_view hostName, HostNameCoding coding) {
  if (coding == HostNameCoding::utf8) {
    if (std::optional<std::string> codes = cp437FromUtf8Text(hostName)) return *codes;
  }
  return std::string(hostName);
}

std::string hostNameOf(std::string_view programName, HostNameCoding coding) {
  if (coding == HostNameCoding::utf8) return utf8TextFromCp437(programName);
  return std::string(programName);
}

std::optional<std::string> shortNameOfHostEntry(std::string_view hostName, HostNameCoding coding) {
  const std::string name = programNameOf(hostName, coding);
  if (name.find_first_of("*?\\") != std::string_view::npos) return std::nullopt;
  std::optional<std::string> component = shortComponent(name);
  if (!component) return std::nullopt;
  return upperCase(*component);
}

bool matchesMask(std::string_view shortName, std::string_view maskComponent) {
  const auto [name, extension] = fields(shortName);
  const auto [maskName, maskExtension] = fields(maskComponent);
  return fieldMatches(name, maskName, namePartLength) && fieldMatches(extension, maskExtension, extensionLength);
}

}  // namespace pagewerk
