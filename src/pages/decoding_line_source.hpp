#pragma once
// The page stream's text lines in the codes of the text font: each line of
// another source decoded from the user's character set as it is read, so that
// everything after reading (line preparation, the cuts at form feeds, the
// echo) works on one code per character.

#include <span>
#include <string>
#include <string_view>

#include "pages/line_sink.hpp"
#include "pages/text_decoding.hpp"

namespace pagewerk {

class DecodingLineSource final : public LineSource {
 public:
  DecodingLineSource(LineSource& raw, TextEncoding encoding) : raw_(raw), encoding_(encoding), decoder_(encoding) {}
  bool atEnd() override { return raw_.atEnd(); }
  // Each line of the run that needs decoding is decoded into a part of a
  // room of its own, sized for the whole run (a line never grows), so that
  // all the views of the run hold.
  std::size_t readLines(std::span<std::string_view> lines, std::string& room) override;

 private:
  LineSource& raw_;
  TextEncoding encoding_;
  TextDecoder decoder_;
  std::string decoded_;
  std::string joined_;  // a long line's parts
  bool firstLine_ = true;
};

}  // namespace pagewerk
