#include "console/files/text_reading.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "console/byte_search.hpp"
#include "console/failure.hpp"

namespace pagewerk {

namespace {

constexpr char carriageReturn = 13;
constexpr char lineFeed = 10;
constexpr char endOfFileMark = TextReader::endOfFileMark;

// The bytes that any rule looks at; every other byte is copied as it is,
// a whole run at a time.
using RuleBytes = SoughtBytes<0, lineFeed, carriageReturn, endOfFileMark>;

// Whether the two bytes at are 13 10, looked at in one comparison.
bool startsWithDosLineEnd(const char* at) {
  constexpr char dosLineEnd[2] = {carriageReturn, lineFeed};
  std::uint16_t pair = 0;
  std::uint16_t wanted = 0;
  std::memcpy(&pair, at, 2);
  std::memcpy(&wanted, dosLineEnd, 2);
  return pair == wanted;
}

// One search for the next of the same bytes, for the gathering of a line.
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

// The lines that lie whole in the buffer from position_ on, each up to a
// line end (a carriage return with the line feed right after it, or either
// alone), as many as lines holds; the run stops before a line that the
// rules must gather instead: one that runs past the buffer, or meets a byte
// 0 or 26 on the way. Never refills, so all the views hold. What it works on
// is held in locals: the views it stores could otherwise be taken for the
// reader's own counts, and those read again after every line.
std::size_t TextReader::viewBufferedLines(std::span<std::string_view> lines) {
  const char* const begin = buffer_.data();
  const char* const end = begin + filled_;
  const char* at = begin + position_;
  RuleBytes ruleBytes(at, end);
  std::string_view* line = lines.data();
  std::string_view* const lastLine = line + lines.size();
  for (; line != lastLine; ++line) {
    if (end - at >= 2 && startsWithDosLineEnd(at)) {
      // An empty line with the DOS line end: runs of them (blank pages,
      // spacing) need no search at all.
      *line = {at, 0};
      at += 2;
      continue;
    }
    const char* const rule = ruleBytes.next(at);
    if (rule == end || (*rule != carriageReturn && *rule != lineFeed)) break;
    *line = {at, static_cast<std::size_t>(rule - at)};
    at = rule + 1;
    if (*rule == lineFeed) continue;
    if (at == end) {
      // Refilling now would overwrite the lines; the next fill settles it.
      lineFeedOwed_ = true;
      ++line;
      break;
    }
    if (*at == lineFeed) ++at;
  }
  position_ = static_cast<std::size_t>(at - begin);
  return static_cast<std::size_t>(line - lines.data());
}

std::string_view TextReader::viewLine(std::string& room) {
  if (atEnd()) raiseFailure(failure::inputPastEnd);
  std::string_view line;
  if (viewBufferedLines({&line, 1}) == 1) return line;
  gatherLine(room);
  return room;
}

// Only the first line may be gathered, which can refill the buffer.
std::size_t TextReader::viewLines(std::span<std::string_view> lines, std::string& room) {
  lines[0] = viewLine(room);
  return 1 + viewBufferedLines(lines.subspan(1));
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
