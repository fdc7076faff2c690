#pragma once
// ASCII85 in lines, the text form of a compressed job on the printer line.
// Every character is one of "!" to "u", "z", "~" or ">", and each line ends
// with the byte 13, so none of the serial channel's control codes (3, 4,
// 17, 19, 20) can come up however the bytes run; the end mark "~>" stays
// on one line.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pagewerk {

inline constexpr std::size_t ascii85LineWidth = 80;

class Ascii85Lines {
 public:
  // Appends the text of bytes to out; a group of four that is not complete
  // yet waits for the next call.
  void write(std::string_view bytes, std::string& out);
  // The last, short group and the end mark "~>", then the line end.
  void finish(std::string& out);

 private:
  void put(std::string_view characters, std::string& out);
  void putGroup(std::uint32_t group, std::size_t bytes, std::string& out);

  std::uint32_t group_ = 0;
  std::size_t grouped_ = 0;  // bytes in group_
  std::size_t column_ = 0;   // characters on the current line
};

}  // namespace pagewerk
