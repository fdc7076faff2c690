// The reading rules over random bytes, delivered in random pieces: every line
// comes from the bytes before the first 26, holds no byte 0, no byte 26 and
// no carriage return or line feed, the lines together are never longer than
// those bytes, and once at the end the reader stays there. The same bytes in
// other pieces give the same lines, with the narrow looks as with the widest,
// and so do runs of lines read at a time.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "console/failure.hpp"
#include "console/files/text_reading.hpp"

namespace {

using namespace pagewerk;

void check(bool condition) {
  if (!condition) std::abort();
}

class PieceSource final : public ByteSource {
 public:
  PieceSource(std::string bytes, std::size_t piece) : bytes_(std::move(bytes)), piece_(piece) {}
  std::size_t readSome(char* into, std::size_t capacity) override {
    const std::size_t count = std::min({capacity, piece_, bytes_.size() - at_});
    std::copy_n(bytes_.data() + at_, count, into);
    at_ += count;
    return count;
  }

 private:
  std::string bytes_;
  std::size_t piece_;
  std::size_t at_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t piece = 1 + data[0] % 16;
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t readable = std::min(bytes.find('\x1A'), bytes.size());

  PieceSource source(bytes, piece);
  TextReader reader(source);
  std::string readRoom;
  // The same bytes in other pieces, some long enough for the looks at many
  // bytes at once, and looked at sixteen bytes a comparison: a line that one
  // reader sees whole in its buffer, the other may gather across fills.
  PieceSource viewedSource(bytes, 1 + data[0] / 16 * 37);
  TextReader viewed(viewedSource, ReaderLooks::narrow);
  std::string room;
  std::size_t delivered = 0;
  std::vector<std::string> lines;
  while (!reader.atEnd()) {
    const std::string line(reader.viewLine(readRoom));
    lines.push_back(line);
    check(line.find('\0') == std::string::npos);
    check(line.find('\x1A') == std::string::npos);
    check(line.find_first_of("\r\n") == std::string::npos);
    delivered += line.size();
    check(delivered <= readable);
    check(lines.size() <= readable);  // every line uses up at least one byte
    check(!viewed.atEnd());
    check(viewed.viewLine(room) == line);
  }
  check(reader.atEnd());
  check(viewed.atEnd());
  bool refused = false;
  try {
    reader.viewLine(readRoom);
  } catch (const Failure& failed) {
    refused = failed.number() == failure::inputPastEnd;
  }
  check(refused);

  // The same bytes read runs of lines at a time, runs of changing length,
  // from fills as large as the buffer: every view of a run holds until the
  // next call.
  PieceSource runSource(bytes, data[0] % 2 == 0 ? piece : bytes.size() + 1);
  TextReader runReader(runSource);
  std::string runRoom;
  std::array<std::string_view, 7> run;
  std::vector<std::string> runLines;
  for (std::size_t calls = 0; !runReader.atEnd(); ++calls) {
    const std::size_t most = 1 + calls % run.size();
    const std::size_t count = runReader.viewLines(std::span(run).first(most), runRoom);
    check(count >= 1 && count <= most);
    for (std::size_t i = 0; i < count; ++i) runLines.emplace_back(run[i]);
  }
  check(runLines == lines);
  return 0;
}
