#include "printer/compression/ascii85_lines.hpp"

#include <algorithm>

namespace pagewerk {

namespace {
constexpr char lineEnd = '\r';
constexpr std::string_view endMark = "~>";
}  // namespace

void Ascii85Lines::write(std::string_view bytes, std::string& out) {
  for (const char byte : bytes) {
    group_ = (group_ << 8) | static_cast<unsigned char>(byte);
    if (++grouped_ == 4) {
      putGroup(group_, 4, out);
      group_ = 0;
      grouped_ = 0;
    }
  }
}

void Ascii85Lines::finish(std::string& out) {
  if (grouped_ > 0) {
    // A short group is written as if padded with zeros, and only its first
    // bytes + 1 characters kept.
    putGroup(group_ << (8 * (4 - grouped_)), grouped_, out);
  }
  if (column_ + endMark.size() > ascii85LineWidth) {
    out += lineEnd;
    column_ = 0;
  }
  out += endMark;
  out += lineEnd;
  group_ = 0;
  grouped_ = 0;
  column_ = 0;
}

void Ascii85Lines::putGroup(std::uint32_t group, std::size_t bytes, std::string& out) {
  if (bytes == 4 && group == 0) {
    put("z", out);
    return;
  }
  char digits[5];
  for (int i = 4; i >= 0; --i) {
    digits[i] = static_cast<char>('!' + group % 85);
    group /= 85;
  }
  put(std::string_view(digits, bytes + 1), out);
}

// A group may run over the end of a line: the decoder skips white space
// anywhere, so the lines are cut at the width exactly.
void Ascii85Lines::put(std::string_view characters, std::string& out) {
  while (!characters.empty()) {
    if (column_ == ascii85LineWidth) {
      out += lineEnd;
      column_ = 0;
    }
    const std::size_t taken = std::min(characters.size(), ascii85LineWidth - column_);
    out.append(characters.substr(0, taken));
    column_ += taken;
    characters.remove_prefix(taken);
  }
}

}  // namespace pagewerk
