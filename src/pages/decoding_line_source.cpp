#include "pages/decoding_line_source.hpp"

namespace pagewerk {

namespace {

// Editors on other systems start a UTF-8 file with U+FEFF to mark it as
// such; it belongs to the file, not to its text, and would print as '?'.
constexpr std::string_view utf8ByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

std::string_view DecodingLineSource::readLine(std::string& room) {
  std::string_view line = raw_.readLine(room);
  if (firstLine_ && encoding_ == TextEncoding::utf8 && line.starts_with(utf8ByteOrderMark)) {
    line.remove_prefix(utf8ByteOrderMark.size());
  }
  firstLine_ = false;
  return decoder_.decode(line, decoded_);
}

}  // namespace pagewerk
