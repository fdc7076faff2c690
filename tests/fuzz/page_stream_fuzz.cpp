// Line preparation and the page stream with a random style and random text:
// the stream always ends, every text line is a PostScript string whose
// backslashes and parentheses are escaped exactly once, and the stream's
// layout matches a plain model of the line slots that the style gives.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pages/line_preparation.hpp"
#include "pages/line_sink.hpp"
#include "pages/line_wrapping.hpp"
#include "pages/page_stream.hpp"
#include "pages/print_style.hpp"

namespace {

using namespace pagewerk;

void check(bool condition) {
  if (!condition) std::abort();
}

// Hands out the lines in runs of one to four, the first of each run through
// the room.
class Lines final : public LineSource {
 public:
  explicit Lines(const std::vector<std::string>& lines) : lines_(lines) {}
  bool atEnd() override { return next_ == lines_.size(); }
  std::size_t readLines(std::span<std::string_view> lines, std::string& room) override {
    check(!atEnd());
    const std::size_t count = std::min({lines.size(), lines_.size() - next_, 1 + calls_++ % 4});
    room = lines_[next_];
    lines[0] = room;
    for (std::size_t i = 1; i < count; ++i) lines[i] = lines_[next_ + i];
    next_ += count;
    return count;
  }

 private:
  const std::vector<std::string>& lines_;
  std::size_t next_ = 0;
  std::size_t calls_ = 0;
};

class Recorder final : public LineSink {
 public:
  void line(std::initializer_list<std::string_view> items) override {
    std::string text;
    for (std::string_view item : items) text += item;
    lines.push_back(std::move(text));
  }
  void textLineWritten(std::string_view piece) override { pieces.emplace_back(piece); }
  void pageEnded() override { ++pagesEnded; }
  std::vector<std::string> lines;
  std::vector<std::string> pieces;
  int pagesEnded = 0;
};

// Lends rooms of changing size, filled with a byte no stream writes.
class Lender final : public LineSink {
 public:
  void line(std::initializer_list<std::string_view>) override { check(false); }
  LentRoom room(char* written, std::size_t size) override {
    if (written != nullptr) {
      check(written >= room_.data() && written <= room_.data() + room_.size());
      bytes.append(room_.data(), written);
    }
    room_.assign(size + calls_++ % 5, '\xEE');
    return {room_, "\r\n"};
  }
  std::string bytes;

 private:
  std::string room_;
  std::size_t calls_ = 0;
};

// The fast preparation of a whole line: the pieces between its form feeds.
std::string preparedPieceByPiece(std::string_view line) {
  std::string room(preparedRoom(line.size()), '\xEE');
  const char* from = line.data();
  const char* const end = from + line.size();
  char* to = room.data();
  for (;;) {
    const PreparedPiece piece = preparePiece(from, end, to);
    check(piece.rest == std::find(from, end, '\f'));
    to = piece.end;
    if (piece.rest == end) break;
    *to++ = '\f';
    from = piece.rest + 1;
  }
  room.resize(static_cast<std::size_t>(to - room.data()));
  return room;
}

// The preparation as its definition states it: one insertion at a time,
// searching on past the byte just escaped; tabs replaced from the start again.
std::string preparedStepByStep(std::string text) {
  for (char ch : {'\\', '(', ')'}) {
    for (std::size_t p = text.find(ch); p != std::string::npos;
         p = p + 2 < text.size() ? text.find(ch, p + 2) : std::string::npos) {
      text.insert(p, 1, '\\');
    }
  }
  for (std::size_t p = text.find('\t'); p != std::string::npos; p = text.find('\t')) text.replace(p, 1, 8, ' ');
  return text;
}

// A PostScript string body with no unescaped parenthesis and every backslash
// starting an escape of one of the three bytes; returns what it shows.
std::string shownText(std::string_view body) {
  std::string shown;
  for (std::size_t i = 0; i < body.size(); ++i) {
    check(body[i] != '(' && body[i] != ')');
    if (body[i] == '\\') {
      check(i + 1 < body.size());
      const char escaped = body[++i];
      check(escaped == '\\' || escaped == '(' || escaped == ')');
      shown += escaped;
    } else {
      shown += body[i];
    }
  }
  return shown;
}

struct Piece {
  std::string text;  // as read, tabs widened, not escaped
  bool endedByFormFeed;
};

std::int16_t wrapped(int value) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(value)); }

// The layout as kinds of lines, from the pieces and the style alone.
std::vector<char> expectedKinds(const PrintStyle& style, const std::vector<Piece>& pieces) {
  std::vector<char> kinds = {'P', 'P'};
  std::size_t next = 0;
  while (next < pieces.size()) {
    if (style.orientation == 1) kinds.push_back('R');
    for (int column = 1;; ++column) {
      kinds.push_back(column == 1 ? 'C' : 'c');
      std::int16_t rowY = style.firstRowY;
      bool inputDone = false;
      do {
        if (next == pieces.size()) {
          inputDone = true;
          break;
        }
        kinds.push_back('T');
        if (pieces[next++].endedByFormFeed) rowY = style.lastRowY;
        rowY = wrapped(rowY - style.ySize);
      } while (rowY > style.lastRowY);
      if (inputDone) {
        kinds.push_back('E');
        return kinds;
      }
      if (style.columnCount != 2 || column == 2) break;
    }
    kinds.push_back('S');
  }
  return kinds;
}

char kindOf(const std::string& line) {
  if (line == "0 770 translate -90 rotate") return 'R';
  if (line.starts_with(" 18   ") || line.starts_with(" 18  -")) return 'C';
  if (line.starts_with(" 380   ") || line.starts_with(" 380  -")) return 'c';
  if (line.starts_with("(") && line.ends_with(") showline ")) return 'T';
  if (line == " showpage") return 'S';
  if (line == " showpage \x04") return 'E';
  return '?';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::int16_t fields[6] = {};
  const std::size_t styleBytes = size < sizeof fields ? size : sizeof fields;
  std::memcpy(fields, data, styleBytes);
  const PrintStyle style{fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]};
  const std::string_view text(reinterpret_cast<const char*>(data) + styleBytes, size - styleBytes);

  std::vector<std::string> lines;
  std::vector<Piece> pieces;
  for (std::size_t from = 0; from <= text.size();) {
    std::size_t end = text.find('\n', from);
    if (end == std::string_view::npos) end = text.size();
    const std::string line(text.substr(from, end - from));
    lines.push_back(line);
    check(preparedPieceByPiece(line) == preparedStepByStep(line));
    std::string widened = line;
    expandTabs(widened, tabWidth);
    for (std::size_t start = 0;;) {
      const std::size_t feed = widened.find('\f', start);
      if (feed == std::string::npos) {
        // What follows the last form feed is a piece of its own unless nothing follows.
        if (start == 0 || start < widened.size()) pieces.push_back({widened.substr(start), false});
        break;
      }
      pieces.push_back({widened.substr(start, feed - start), true});
      start = feed + 1;
    }
    from = end + 1;
  }

  // Wrapped: the same characters in the same order, no slot wider than
  // its column, and the same bytes in lent room.
  {
    Lines input(lines);
    Recorder output;
    writePageStream(style, input, output);
    check(input.atEnd());
    Lines lentInput(lines);
    Lender lent;
    writePageStream(style, lentInput, lent);
    check(lentInput.atEnd());
    std::string bytes;
    std::string shown;
    const std::size_t width = std::max(columnWidth(style, false), columnWidth(style, true));
    for (const std::string& line : output.lines) bytes += line + "\r\n";
    for (const std::string& piece : output.pieces) {
      const std::string text = shownText(piece);
      check(text.size() <= width);
      shown += text;
    }
    check(lent.bytes == bytes);
    std::string all;
    for (const Piece& piece : pieces) all += piece.text;
    check(shown == all);
  }

  // Run: every piece whole, in the layout the style gives.
  Lines input(lines);
  Recorder output;
  writePageStream(style, input, output, TextEncoding::bytes, LongLines::run);
  check(input.atEnd());
  // The same stream written into lent room.
  Lines lentInput(lines);
  Lender lent;
  writePageStream(style, lentInput, lent, TextEncoding::bytes, LongLines::run);
  check(lentInput.atEnd());
  std::string bytes;
  for (const std::string& line : output.lines) bytes += line + "\r\n";
  check(lent.bytes == bytes);

  std::vector<char> kinds;
  std::size_t textLines = 0;
  for (std::size_t i = 0; i < output.lines.size(); ++i) {
    const std::string& line = output.lines[i];
    const char kind = i < 2 ? 'P' : kindOf(line);
    kinds.push_back(kind);
    if (kind != 'T') continue;
    const std::string_view body = std::string_view(line).substr(1, line.size() - 1 - std::strlen(") showline "));
    check(textLines < pieces.size());
    check(shownText(body) == pieces[textLines].text);
    check(output.pieces[textLines] == body);
    ++textLines;
  }
  check(textLines == pieces.size());
  check(std::count(kinds.begin(), kinds.end(), 'S') == output.pagesEnded);
  check(kinds == expectedKinds(style, pieces));
  return 0;
}
