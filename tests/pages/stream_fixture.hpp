#pragma once
// An in-memory source of text lines and a sink that keeps every stream line,
// so that the page stream can be checked without files; and a short "shape"
// of a stream for tables of cases.

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pages/line_sink.hpp"
#include "pages/page_stream.hpp"
#include "pages/print_style.hpp"

namespace pagewerk::testing {

inline PrintStyle preset(int number) { return stylePresets[static_cast<std::size_t>(number - 1)]; }

// Hands out its lines in runs of one to four, the first of each run through
// the room, so that both ways of handing out a line are streamed.
class ScriptedLines final : public LineSource {
 public:
  explicit ScriptedLines(std::vector<std::string> lines) : lines_(std::move(lines)) {}
  bool atEnd() override { return next_ == lines_.size(); }
  std::size_t readLines(std::span<std::string_view> lines, std::string& room) override {
    if (atEnd()) {
      ADD_FAILURE() << "a line was read at the end of the input";
      return 0;
    }
    const std::size_t count = std::min({lines.size(), lines_.size() - next_, 1 + calls_++ % 4});
    room = lines_[next_];
    lines[0] = room;
    for (std::size_t i = 1; i < count; ++i) lines[i] = lines_[next_ + i];
    next_ += count;
    return count;
  }

 private:
  std::vector<std::string> lines_;
  std::size_t next_ = 0;
  std::size_t calls_ = 0;
};

// Keeps the lines as a file would get them (each ended by 13 10), and what
// the hooks were told, in order.
class RecordingSink final : public LineSink {
 public:
  void line(std::initializer_list<std::string_view> items) override {
    std::string text;
    for (std::string_view item : items) text += item;
    bytes += text;
    bytes += "\r\n";
    lines.push_back(std::move(text));
    events.push_back("line");
  }
  void textLineWritten(std::string_view piece) override {
    pieces.emplace_back(piece);
    events.push_back("text");
  }
  void pageEnded() override { events.push_back("page"); }

  std::string bytes;
  std::vector<std::string> lines;
  std::vector<std::string> pieces;
  std::vector<std::string> events;
};

// Lends small rooms of changing size, filled with a byte that no stream
// writes, and keeps the bytes taken from them; is told of nothing else.
class LendingSink final : public LineSink {
 public:
  void line(std::initializer_list<std::string_view>) override { ADD_FAILURE() << "a line passed by items"; }
  void textLineWritten(std::string_view) override { ADD_FAILURE() << "told of a text line"; }
  void pageEnded() override { ADD_FAILURE() << "told of a page end"; }
  LentRoom room(char* written, std::size_t size) override {
    if (written != nullptr) {
      EXPECT_GE(written, room_.data());
      EXPECT_LE(written, room_.data() + room_.size());
      bytes.append(room_.data(), written);
    }
    room_.assign(size + calls_++ % 7, '\xEE');
    return {room_, "\r\n"};
  }

  std::string bytes;

 private:
  std::string room_;
  std::size_t calls_ = 0;
};

// The stream of the lines line by line, after checking that the stream
// written into lent room has the same bytes.
inline RecordingSink streamOf(const PrintStyle& style, const std::vector<std::string>& lines,
                              LongLines longLines = LongLines::wrap) {
  ScriptedLines input(lines);
  RecordingSink output;
  writePageStream(style, input, output, TextEncoding::bytes, longLines);
  EXPECT_TRUE(input.atEnd()) << "the stream ended before the input";
  ScriptedLines lentInput(lines);
  LendingSink lent;
  writePageStream(style, lentInput, lent, TextEncoding::bytes, longLines);
  EXPECT_TRUE(lentInput.atEnd()) << "the stream in lent room ended before the input";
  EXPECT_EQ(lent.bytes, output.bytes) << "the stream in lent room differs";
  return output;
}

// The stream as kinds of lines, runs collapsed: "P*2 R C18 T*75 C380 T*75 S".
// P prologue, R page turn, C<x> column start, T text line, S page end, E stream end.
inline std::string shapeOf(const std::vector<std::string>& lines) {
  std::vector<std::string> kinds;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (i < 2) {
      kinds.push_back("P");
    } else if (line == "0 770 translate -90 rotate") {
      kinds.push_back("R");
    } else if (line.size() > 7 && line.ends_with(" moveto ")) {
      kinds.push_back("C" + std::to_string(std::stoi(line)));
    } else if (line.starts_with("(") && line.ends_with(") showline ")) {
      kinds.push_back("T");
    } else if (line == " showpage") {
      kinds.push_back("S");
    } else if (line == " showpage \x04") {
      kinds.push_back("E");
    } else {
      kinds.push_back("?" + line);
    }
  }
  std::string shape;
  for (std::size_t i = 0; i < kinds.size();) {
    std::size_t run = 1;
    while (i + run < kinds.size() && kinds[i + run] == kinds[i]) ++run;
    if (!shape.empty()) shape += ' ';
    shape += kinds[i];
    if (run > 1) shape += "*" + std::to_string(run);
    i += run;
  }
  return shape;
}

inline std::vector<std::string> numberedLines(int count, const std::string& stem = "line ") {
  std::vector<std::string> lines;
  for (int i = 1; i <= count; ++i) lines.push_back(stem + std::to_string(i));
  return lines;
}

}  // namespace pagewerk::testing
