#include "pages/reencoded_courier.hpp"

#include <cstdint>
#include <string>

#include "pages/glyph_vector.hpp"

namespace pagewerk {

namespace {

constexpr std::size_t namesLineWidth = 72;

// The encoding's 256 names, a run of undefined codes as one repeat.
void writeEncodingNames(std::vector<std::string>& output) {
  std::string line;
  const auto put = [&](const std::string& item) {
    if (!line.empty() && line.size() + 1 + item.size() > namesLineWidth) {
      output.push_back(line);
      line.clear();
    }
    line += ' ';
    line += item;
  };
  for (int code = 0; code < 256;) {
    const Glyph& glyph = glyphAt(static_cast<std::uint8_t>(code));
    if (glyphDefined(static_cast<std::uint8_t>(code))) {
      // Built piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) about
      // the copy inside "/" + std::string(...).
      std::string name(1, '/');
      name += glyph.name;
      put(name);
      ++code;
      continue;
    }
    int run = 1;
    while (code + run < 256 && !glyphDefined(static_cast<std::uint8_t>(code + run))) ++run;
    put(run == 1 ? "/.notdef" : std::to_string(run) + " { /.notdef } repeat");
    code += run;
  }
  if (!line.empty()) output.push_back(line);
}

}  // namespace

// A copy of Courier's dictionary without its FID (definefont gives the copy
// one of its own), with the vector as its encoding. A printer whose Courier
// lacks a glyph of the vector (the euro sign came late to some) gets the
// question mark in its place instead of an empty space.
std::vector<std::string> reencodedCourierDefinition() {
  std::vector<std::string> output = {
      "/Courier findfont dup length dict begin",
      " { 1 index /FID ne { def } { pop pop } ifelse } forall",
      " /Encoding [",
  };
  writeEncodingNames(output);
  output.push_back(" ] def");
  output.push_back(" currentdict /CharStrings known { /Encoding [ Encoding");
  output.push_back("  { CharStrings 1 index known not { pop /question } if } forall ] def } if");
  output.push_back(" currentdict end " + std::string(reencodedCourierName) + " exch definefont pop");
  return output;
}

}  // namespace pagewerk
