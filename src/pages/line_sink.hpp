#pragma once
// Where the page stream takes its text lines from and where it puts its
// lines. The conversion reads and writes channels; printing gives the stream
// a sink of its own that also echoes each text line and watches the printer,
// so that there is one page stream for both.

#include <initializer_list>
#include <string>
#include <string_view>

namespace pagewerk {

class LineSource {
 public:
  virtual ~LineSource() = default;
  // True when no more bytes can be read; tested before every read.
  virtual bool atEnd() = 0;
  // The next text line as read, without its line end: seen in the source's
  // own buffer, or put in room, a string the stream keeps from line to line.
  // The view lasts until the next call on the source.
  virtual std::string_view readLine(std::string& room) = 0;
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
};

}  // namespace pagewerk
