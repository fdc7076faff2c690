// A job's bytes through the compressed-job encoder, LZW and Flate, written in
// pieces the input chooses: every block decoded back by the decoders written
// apart from the encoders (zlib's inflate for Flate) gives the job byte for
// byte, the encoded text has no control code but the job's own, between
// blocks, and no line of ASCII85 longer than 80 characters.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "printer/compression/compressed_job.hpp"
#include "support/reference_decoders.hpp"

namespace {

using namespace pagewerk;

void check(bool condition) {
  if (!condition) std::abort();
}

void run(Compression kind, std::string_view input, std::string_view cuts) {
  std::string line;
  CompressedJob job(kind, [&](std::string_view bytes) { line += bytes; });
  std::string_view rest = input;
  for (std::size_t i = 0; !rest.empty(); ++i) {
    // The piece sizes come from the cut bytes, over and over.
    const std::size_t size = cuts.empty() ? rest.size() : 1 + static_cast<unsigned char>(cuts[i % cuts.size()]) * 37;
    job.write(rest.substr(0, size));
    rest.remove_prefix(std::min(size, rest.size()));
  }
  job.finish();
  check(job.lineBytes() == line.size());

  const std::string opener =
      std::string("currentfile /ASCII85Decode filter ") + decodeFilterName(kind) + " filter cvx exec\r";
  std::string back;
  std::string_view left = line;
  while (!left.empty()) {
    if (!left.starts_with(opener)) {
      back += left.front();
      left.remove_prefix(1);
      continue;
    }
    left.remove_prefix(opener.size());
    std::string_view after;
    const auto text = testing::decodeAscii85(left, &after);
    check(text.has_value());
    const std::string_view block = left.substr(0, left.size() - after.size());
    std::size_t column = 0;
    for (const char c : block) {
      check(!isLineControlCode(c));
      column = c == '\r' ? 0 : column + 1;
      check(column <= 80);
    }
    std::size_t consumed = 0;
    const auto data = kind == Compression::lzw ? testing::decodeLzw(*text, &consumed)
                                               : testing::decodeFlate(*text, &consumed);
    check(data.has_value());
    check(consumed == text->size());
    check(text->size() % 4 != 0);
    back += *data;
    check(after.starts_with("\r"));
    left = after.substr(1);
  }
  check(back == input);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  // The first bytes choose the pieces, the rest is the job.
  const std::size_t cutCount = all.empty() ? 0 : static_cast<unsigned char>(all[0]) % 8;
  const std::string_view cuts = all.substr(std::min<std::size_t>(1, all.size())).substr(0, cutCount);
  const std::string_view input = all.substr(std::min(all.size(), 1 + cutCount));
  run(Compression::lzw, input, cuts);
  run(Compression::flate, input, cuts);
  return 0;
}
