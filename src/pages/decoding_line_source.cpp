#include "pages/decoding_line_source.hpp"

namespace pagewerk {

namespace {

// Editors on other systems start a UTF-8 file with U+FEFF to mark it as
// such; it belongs to the file, not to its text, and would print as '?'.
constexpr std::string_view utf8ByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

std::size_t DecodingLineSource::readLines(std::span<std::string_view> lines, std::string& room) {
  std::size_t count = raw_.readLines(lines, room);
  if (raw_.lineGoesOn()) {
    // The decoder takes a line whole, since a character's bytes may fall
    // across two parts: the parts are joined here, so only decoded text
    // holds a long line whole.
    joined_.assign(lines[0]);
    do {
      count = raw_.readLines(lines, room);
      joined_.append(lines[0]);
    } while (raw_.lineGoesOn());
    lines[0] = joined_;
  }
  if (firstLine_ && encoding_ == TextEncoding::utf8 && lines[0].starts_with(utf8ByteOrderMark)) {
    lines[0].remove_prefix(utf8ByteOrderMark.size());
  }
  firstLine_ = false;
  std::size_t size = 0;
  for (std::size_t i = 0; i < count; ++i) size += lines[i].size();
  // The room only grows, so that a shorter run is not preceded by zeros
  // filling its new size.
  if (decoded_.size() < size) decoded_.resize(size);
  char* into = decoded_.data();
  for (std::size_t i = 0; i < count; ++i) {
    lines[i] = decoder_.decode(lines[i], into);
    if (lines[i].data() == into) into += lines[i].size();
  }
  return count;
}

}  // namespace pagewerk
