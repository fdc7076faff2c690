#include "console/files/text_reading.hpp"

#include <algorithm>

#include "console/byte_search.hpp"
#include "console/failure.hpp"

namespace pagewerk {

namespace {

constexpr char carriageReturn = 13;
constexpr char lineFeed = 10;
constexpr char endOfFileMark = TextReader::endOfFileMark;

// The bytes that any rule looks at; every other byte is copied as it is,
// a whole run at a time.
const char* nextRuleByte(const char* from, const char* end) {
  return findFirstOf<0, lineFeed, carriageReturn, endOfFileMark>(from, end);
}

}  // namespace

bool TextReader::refill() {
  while (!ended_) {
    position_ = 0;
    filled_ = source_.readSome(buffer_.data(), buffer_.size());
    if (filled_ == 0) {
      ended_ = true;
      return false;
    }
    if (lineFeedOwed_) {
      lineFeedOwed_ = false;
      if (buffer_[0] == lineFeed) position_ = 1;
    }
    if (position_ < filled_) return true;
  }
  return false;
}

int TextReader::peek() {
  if (position_ == filled_ && !refill()) return endOfInput;
  const char next = buffer_[position_];
  if (next == endOfFileMark) {
    // Nothing from here on is ever delivered.
    ended_ = true;
    position_ = filled_ = 0;
    return endOfInput;
  }
  return static_cast<unsigned char>(next);
}

std::string_view TextReader::viewLine(std::string& room) {
  if (atEnd()) raiseFailure(failure::inputPastEnd);
  const char* const start = buffer_.data() + position_;
  const char* const end = buffer_.data() + filled_;
  const char* const rule = nextRuleByte(start, end);
  if (rule == end || (*rule != carriageReturn && *rule != lineFeed)) {
    // A line that runs past the buffer, or meets a byte 0 or 26 on the way,
    // is gathered by the rules.
    gatherLine(room);
    return room;
  }
  position_ = static_cast<std::size_t>(rule + 1 - buffer_.data());
  if (*rule == carriageReturn) {
    if (position_ < filled_) {
      if (buffer_[position_] == lineFeed) take();
    } else {
      // Refilling now would overwrite the line; the next fill settles it.
      lineFeedOwed_ = true;
    }
  }
  return {start, static_cast<std::size_t>(rule - start)};
}

void TextReader::gatherLine(std::string& line) {
  line.clear();
  for (;;) {
    if (position_ == filled_ && !refill()) return;
    // Copy the run of ordinary bytes at once.
    const std::size_t runEnd =
        static_cast<std::size_t>(nextRuleByte(buffer_.data() + position_, buffer_.data() + filled_) - buffer_.data());
    line.append(buffer_.data() + position_, runEnd - position_);
    position_ = runEnd;
    if (position_ == filled_) continue;

    const int byte = peek();
    if (byte == endOfInput) return;
    take();
    if (byte == 0) continue;
    if (byte == carriageReturn && peek() == lineFeed) take();
    return;
  }
}

std::string TextReader::readBytes(std::size_t count) {
  std::string bytes;
  while (bytes.size() < count) {
    if (peek() == endOfInput) raiseFailure(failure::inputPastEnd);
    // Up to the next 26 (or the end of what is buffered) in one go.
    const char* const from = buffer_.data() + position_;
    const std::size_t reach = std::min(filled_ - position_, count - bytes.size());
    const char* const runEnd = findFirstOf<endOfFileMark>(from, from + reach);
    bytes.append(from, runEnd);
    position_ += static_cast<std::size_t>(runEnd - from);
  }
  return bytes;
}

}  // namespace pagewerk
