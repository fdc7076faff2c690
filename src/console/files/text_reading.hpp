#pragma once
// The reading rules of a text file, over any source of bytes: a carriage
// return, a line feed, or a carriage return with a line feed right after it
// each end one line (so DOS and Unix files read alike, and a line feed
// before a carriage return is two line ends), bytes 0 are dropped, and the
// physical end or the first byte 26 ends the readable contents for good.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "console/files/text_scan.hpp"

namespace pagewerk {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Up to capacity bytes into the buffer; 0 at the physical end. Raises the
  // failure number when the host refuses the read.
  virtual std::size_t readSome(char* into, std::size_t capacity) = 0;
};

enum class ReaderLooks { widest, narrow };

class TextReader {
 public:
  static constexpr std::size_t bufferSize = 256 * 1024;
  // The byte that ends the readable contents of a text file.
  static constexpr char endOfFileMark = 26;

  // The buffer is not cleared first: every byte looked at is one that was
  // read. The line search looks at the text as wide as the processor allows,
  // or (for the tests of the narrower way) sixteen bytes a comparison.
  explicit TextReader(ByteSource& source, ReaderLooks looks = ReaderLooks::widest);

  // No further byte can be delivered: the file is exhausted or the next byte is 26.
  // Asked before every run of lines a reader takes, so the common answer
  // costs two comparisons here.
  bool atEnd() {
    if (position_ < filled_ && buffer_[position_] != endOfFileMark) return false;
    return peek() == endOfInput;
  }
  // The next line by the rules, seen where it stands in the read buffer when
  // it lies there whole, so that most lines of a long file are never copied;
  // otherwise gathered in room. The view lasts until the next call on the
  // reader. Failure 62 when the end is already reached.
  std::string_view viewLine(std::string& room);
  // The next lines, at least one and at most lines.size(): those that lie
  // whole in the buffer, or a single gathered one, so that all the views
  // last until the next call on the reader. Failure 62 when the end is
  // already reached. A gathered line longer than linePartSize comes in
  // parts of that size, each alone in its run: lineGoesOn() then says that
  // the next run starts with the rest of it, so that a line of any length
  // is read in the same memory.
  std::size_t viewLines(std::span<std::string_view> lines, std::string& room);
  // Whether the text still to be read holds a byte past 127, as far as the
  // buffer shows (filled first when it holds nothing): endMark when the text
  // ends within it.
  TextScan scanBuffered();
  bool lineGoesOn() const { return lineGoesOn_; }
  static constexpr std::size_t linePartSize = 64 * 1024;
  // count bytes unchanged (0 and 13 too); failure 62 when the end comes first.
  std::string readBytes(std::size_t count);

 private:
  static constexpr int endOfInput = -1;
  int peek();  // the next byte, or endOfInput (which then stays)
  void take() { ++position_; }
  bool refill();
  std::size_t viewBufferedLines(std::span<std::string_view> lines);
  bool gatherLine(std::string& line, std::size_t limit);

  ByteSource& source_;
  std::unique_ptr<char[]> buffer_;
  std::size_t position_ = 0;
  std::size_t filled_ = 0;
  bool ended_ = false;
  // A line ended by the last byte of a fill, a carriage return: a line feed
  // at the start of the next fill still belongs to it.
  bool lineFeedOwed_ = false;
  // The last run of viewLines ended with the first part of a line.
  bool lineGoesOn_ = false;
  bool wideLooks_ = false;
  // From here to filled_ the buffer holds no rule byte, as the line search
  // found, so that a long line's parts are not looked at twice.
  static constexpr std::size_t noRuleFreeBytes = SIZE_MAX;
  std::size_t ruleFreeFrom_ = noRuleFreeBytes;
};

}  // namespace pagewerk
