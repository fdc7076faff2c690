#include "pages/page_stream.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/print_item_text.hpp"
#include "pages/decoding_line_source.hpp"
#include "pages/line_wrapping.hpp"
#include "pages/reencoded_courier.hpp"
#include "pages/stream_output.hpp"

namespace pagewerk {

namespace {

constexpr char formFeed = '\f';
constexpr std::int16_t firstColumnX = 18;
constexpr std::int16_t secondColumnX = 380;

// Style values are 16-bit and arrive unchecked: the arithmetic on them wraps
// the way the 16-bit values do, and never reports an overflow.
std::int16_t wrapped(int value) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(value)); }

// The slots a column holds from a row on, the one that ends it included:
// rowY falls by ySize a slot and the column ends at the first slot that
// leaves it at or below lastRowY. The rows repeat within 65536 slots, so a
// column that has not ended by then ends only at a form feed.
constexpr std::uint64_t endless = UINT64_MAX;
std::uint64_t slotsFrom(std::int16_t rowY, const PrintStyle& style) {
  for (std::uint64_t slots = 1; slots <= 65536; ++slots) {
    rowY = wrapped(rowY - style.ySize);
    if (rowY <= style.lastRowY) return slots;
  }
  return endless;
}

std::size_t widthOf(const PrintStyle& style, LongLines longLines, bool secondColumn) {
  return longLines == LongLines::wrap ? columnWidth(style, secondColumn) : unwrapped;
}

enum class StreamStep { prologue, pageStart, columnStart, lineSteps, columnEnd, pageEnd, streamEnd, close };

// Lines asked of the source at a time.
constexpr std::size_t linesPerRead = 1024;

template <class Output>
class PageStream {
 public:
  PageStream(const PrintStyle& style, LineSource& input, Output& output, bool reencoded, LongLines longLines)
      : style_(style),
        input_(input),
        output_(output),
        reencoded_(reencoded),
        columnStarts_{columnStartText(firstColumnX), columnStartText(secondColumnX)},
        slotsFromFirstRow_(slotsFrom(style.firstRowY, style)),
        slotsAfterFormFeed_(slotsFrom(style.lastRowY, style)),
        widths_{widthOf(style, longLines, false), widthOf(style, longLines, true)} {}

  void run() {
    StreamStep step = StreamStep::prologue;
    while (step != StreamStep::close) step = perform(step);
    typename Output::Cursor cursor = output_.cursor();
    output_.settle(cursor);
    output_.keep(cursor);
  }

 private:
  StreamStep perform(StreamStep step) {
    switch (step) {
      case StreamStep::prologue: return prologue();
      case StreamStep::pageStart: return pageStart();
      case StreamStep::columnStart: return columnStart();
      case StreamStep::lineSteps: return lineSteps();
      case StreamStep::columnEnd: return columnEnd();
      case StreamStep::pageEnd: return pageEnd();
      case StreamStep::streamEnd: return streamEnd();
      case StreamStep::close: break;
    }
    return StreamStep::close;
  }

  std::string columnStartText(std::int16_t columnX) const {
    return numberItemText(columnX) + " " + numberItemText(style_.firstRowY) + " moveto ";
  }

  StreamStep prologue() {
    if (reencoded_) {
      for (const std::string& line : reencodedCourierDefinition()) output_.line({line});
    }
    // A negative ySize's minus sign would run into the "0" before it and
    // make one token that is no number; a positive one brings its own blank.
    output_.line({reencoded_ ? reencodedCourierName : "/Courier", " findfont [", numberItemText(style_.xSize), "0 0",
                  style_.ySize < 0 ? " " : "",
                  numberItemText(style_.ySize), "0 0] makefont setfont "});
    output_.line({"/showline { gsave show grestore 0 ", numberItemText(wrapped(-style_.ySize)),
                  " rmoveto } def "});
    return StreamStep::pageStart;
  }

  StreamStep pageStart() {
    if (inputDone()) return StreamStep::close;
    if (style_.orientation == 1) output_.line({"0 770 translate -90 rotate"});
    columnX_ = firstColumnX;
    return StreamStep::columnStart;
  }

  StreamStep columnStart() {
    slotsLeft_ = slotsFromFirstRow_;
    width_ = widths_[columnX_ == firstColumnX ? 0 : 1];
    output_.line({columnStarts_[columnX_ == firstColumnX ? 0 : 1]});
    return StreamStep::lineSteps;
  }

  // The Line step, slot after slot until the column or the input ends. What
  // it changes is held in locals meanwhile, which the bytes it writes cannot
  // reach (see RoomCursor).
  StreamStep lineSteps() {
    typename Output::Cursor cursor = output_.cursor();
    const char* from = carried_.data();
    const char* end = from + carried_.size();
    const std::string_view* line = lines_.data() + nextLine_;
    const std::string_view* lastLine = lines_.data() + lineCount_;
    std::uint64_t slotsLeft = slotsLeft_;
    std::uint32_t owed = owed_;
    const std::size_t width = width_;
    bool goesOn = goesOn_;
    OpenSlot open = open_;
    StreamStep next = StreamStep::columnEnd;
    for (;;) {
      if constexpr (requires { &Output::wholeLines; }) {
        if (!open.open && !goesOn) {
          // Whole lines go through the output's own loop; a part of a
          // longer line (the last of its run) is left to the one below,
          // and so is the rest of one.
          const std::string_view* const before = line;
          output_.wholeLines(cursor, line, partOfLine_ ? lastLine - 1 : lastLine, from, end, owed, slotsLeft,
                             slotsAfterFormFeed_, width);
          if (line != before) goesOn = false;
          if (slotsLeft == 0) break;
        }
      }
      if (from == end && owed == 0) {
        if (line == lastLine) {
          if (!readLines(cursor)) {
            output_.closeSlot(cursor, open);
            next = StreamStep::streamEnd;
            break;
          }
          line = lines_.data();
          lastLine = line + lineCount_;
          continue;
        }
        if (line->empty() && !open.open) {
          // A run of empty lines (blank pages, spacing) is one text line over
          // and over: written in one go, up to the column's end.
          std::size_t run = 1;
          while (line + run != lastLine && line[run].empty() && run < slotsLeft) ++run;
          output_.emptyTextLines(cursor, run);
          line += run;
          slotsLeft -= run;
          if (slotsLeft == 0) break;
          continue;
        }
        from = line->data();
        end = from + line->size();
        ++line;
        // Only the last line of a run may be a part of a longer one.
        goesOn = line == lastLine && partOfLine_;
      }
      const WrappedSlot slot = output_.textLine(cursor, from, end, width, owed, goesOn, open);
      from = slot.rest;
      owed = slot.owed;
      // A slot left open goes on with the next part: it is no slot yet.
      if (open.open) continue;
      if (from != end && *from == formFeed && owed == 0) {
        // Cut at the form feed: what follows it fills the next slot.
        ++from;
        slotsLeft = slotsAfterFormFeed_;
      }
      if (--slotsLeft == 0) break;
    }
    output_.keep(cursor);
    carried_ = std::string_view(from, static_cast<std::size_t>(end - from));
    nextLine_ = static_cast<std::size_t>(line - lines_.data());
    slotsLeft_ = slotsLeft;
    owed_ = owed;
    goesOn_ = goesOn;
    open_ = open;
    return next;
  }

  StreamStep columnEnd() {
    if (style_.columnCount == 2 && columnX_ == firstColumnX) {
      columnX_ = secondColumnX;
      return StreamStep::columnStart;
    }
    return StreamStep::pageEnd;
  }

  StreamStep pageEnd() {
    output_.line({" showpage"});
    output_.pageEnded();
    return StreamStep::pageStart;
  }

  StreamStep streamEnd() {
    output_.line({" showpage ", "\x04"});
    return StreamStep::close;
  }

  // What is left of the current line (as read: a piece is prepared as it is
  // written) and of the lines read with it are views into the source's
  // buffer or the read room, and the source is not called while any is
  // left, so the views hold. Whatever the stream wrote is handed on before
  // the source is asked, since asking may end the program.
  bool inputDone() {
    if (!carried_.empty() || owed_ != 0 || nextLine_ != lineCount_) return false;
    typename Output::Cursor cursor = output_.cursor();
    const bool done = sourceAtEnd(cursor);
    output_.keep(cursor);
    return done;
  }
  bool sourceAtEnd(typename Output::Cursor& cursor) {
    output_.settle(cursor);
    return input_.atEnd();
  }
  bool readLines(typename Output::Cursor& cursor) {
    if (sourceAtEnd(cursor)) return false;
    lineCount_ = input_.readLines(lines_, readRoom_);
    partOfLine_ = input_.lineGoesOn();
    nextLine_ = 0;
    return true;
  }

  const PrintStyle& style_;
  LineSource& input_;
  Output& output_;
  bool reencoded_;
  const std::array<std::string, 2> columnStarts_;
  std::string readRoom_;
  std::array<std::string_view, linesPerRead> lines_;
  std::size_t lineCount_ = 0;
  std::size_t nextLine_ = 0;
  std::string_view carried_;
  std::int16_t columnX_ = firstColumnX;
  // rowY itself is not kept: all it decides is where a column ends, and
  // from a given row that is always the same number of slots on, so the
  // stream counts slots down from the two rows a run of slots starts at.
  const std::uint64_t slotsFromFirstRow_;
  const std::uint64_t slotsAfterFormFeed_;
  std::uint64_t slotsLeft_ = 0;
  // The characters a slot of each column holds, that of the current column,
  // and the blanks of a tab cut at the last slot's end, still to be shown.
  const std::array<std::size_t, 2> widths_;
  std::size_t width_ = unwrapped;
  std::uint32_t owed_ = 0;
  // The last line read is a part of a long line, which the next read goes
  // on with (partOfLine_); the current piece is such a part (goesOn_); the
  // text line of a slot that goes on into the next part (open_).
  bool partOfLine_ = false;
  bool goesOn_ = false;
  OpenSlot open_;
};

}  // namespace

namespace {

void writeTo(const PrintStyle& style, LineSource& input, LineSink& output, bool reencoded, LongLines longLines) {
  output.fontChosen(reencoded);
  const LentRoom room = output.room(nullptr, 1);
  if (room.bytes.empty()) {
    LineByLineOutput lines(output);
    PageStream(style, input, lines, reencoded, longLines).run();
  } else {
    LentRoomOutput lent(output, room);
    PageStream(style, input, lent, reencoded, longLines).run();
  }
}

}  // namespace

// Text of plain ASCII is the same in every encoding the program reads, and
// goes out as it is, in Courier's own encoding: only text that holds a byte
// past 127 is decoded.
void writePageStream(const PrintStyle& style, LineSource& input, LineSink& output, TextEncoding encoding,
                     LongLines longLines) {
  if (encoding == TextEncoding::bytes || !input.textBeyondAscii()) {
    writeTo(style, input, output, false, longLines);
    return;
  }
  DecodingLineSource decoded(input, encoding);
  writeTo(style, decoded, output, true, longLines);
}

}  // namespace pagewerk
