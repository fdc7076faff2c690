#pragma once
// Where the page stream takes its text lines from and where it puts its
// lines. The conversion reads and writes channels; printing gives the stream
// a sink of its own that also echoes each text line and watches the printer,
// so that there is one page stream for both.

#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace pagewerk {

class LineSource {
 public:
  virtual ~LineSource() = default;
  // True when no more bytes can be read; tested before every read.
  virtual bool atEnd() = 0;
  // The next text lines as read, without their line ends: at least one and
  // at most lines.size(), each seen in the source's own buffer or put in
  // room, a string the stream keeps from call to call. Returns how many.
  // The views last until the next call on the source. Handing out many
  // lines at a time saves the calls per line on a long run of short lines.
  virtual std::size_t readLines(std::span<std::string_view> lines, std::string& room) = 0;
  // Whether the text still to be read holds a byte past 127: asked once,
  // before the first line. A source that cannot tell says yes.
  virtual bool textBeyondAscii() { return true; }
  // The last run is a single line that is only the first part of a line,
  // and the next run starts with the rest of it: a long line comes in
  // parts, so that the source holds no more than a part of it at a time.
  // A part is always alone in its run.
  virtual bool lineGoesOn() { return false; }
};

// Room that a sink lends in its own buffer: the stream writes its lines'
// bytes there itself, each line ended by lineEnd (13 10, 13 or 10).
struct LentRoom {
  std::span<char> bytes;
  std::string_view lineEnd;
};

class LineSink {
 public:
  virtual ~LineSink() = default;
  // One complete stream line: its items in order, then the line end of the
  // destination. Items are passed apart so that a long text line is never
  // copied just to be written.
  virtual void line(std::initializer_list<std::string_view> items) = 0;
  // After the text line of a slot has been written, with the piece it showed.
  virtual void textLineWritten(std::string_view piece) { (void)piece; }
  // After the " showpage" line of a page that the layout ended.
  virtual void pageEnded() {}
  // Before the first line: whether the text lines come in the codes of the
  // re-encoded Courier (glyph_vector.hpp) or as they were read.
  virtual void fontChosen(bool reencoded) { (void)reencoded; }

  // A sink may lend room instead of taking lines one by one: then the stream
  // writes every line there, and neither line() nor the two calls above are
  // made. Each call takes the bytes of the room lent last, from its start up
  // to written, as written (none on the first call, when written is null;
  // a long line may come in parts), and lends room for at least size bytes.
  // A sink that lends no room gives an empty one (the default); it is asked
  // once.
  virtual LentRoom room(char* written, std::size_t size) {
    (void)written;
    (void)size;
    return {};
  }
};

}  // namespace pagewerk
