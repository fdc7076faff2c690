#pragma once
// The page stream's text lines in the codes of the text font: each line of
// another source decoded from the user's character set as it is read, so that
// everything after reading (line preparation, the cuts at form feeds, the
// echo) works on one code per character.

#include <string>
#include <string_view>

#include "pages/line_sink.hpp"
#include "pages/text_decoding.hpp"

namespace pagewerk {

class DecodingLineSource final : public LineSource {
 public:
  DecodingLineSource(LineSource& raw, TextEncoding encoding) : raw_(raw), encoding_(encoding), decoder_(encoding) {}
  bool atEnd() override { return raw_.atEnd(); }
  std::string_view readLine(std::string& room) override;

 private:
  LineSource& raw_;
  TextEncoding encoding_;
  TextDecoder decoder_;
  std::string decoded_;
  bool firstLine_ = true;
};

}  // namespace pagewerk
