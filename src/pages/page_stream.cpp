#include "pages/page_stream.hpp"

#include <cstdint>
#include <string>
#include <string_view>

#include "console/print_item_text.hpp"
#include "pages/decoding_line_source.hpp"
#include "pages/line_preparation.hpp"
#include "pages/reencoded_courier.hpp"

namespace pagewerk {

namespace {

constexpr std::int16_t firstColumnX = 18;
constexpr std::int16_t secondColumnX = 380;
constexpr char formFeed = '\f';

// Style values are 16-bit and arrive unchecked: the arithmetic on them wraps
// the way the 16-bit values do, and never reports an overflow.
std::int16_t wrapped(int value) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(value)); }

enum class StreamStep { prologue, pageStart, columnStart, lineStep, columnEnd, pageEnd, streamEnd, close };

class PageStream {
 public:
  PageStream(const PrintStyle& style, LineSource& input, LineSink& output, bool reencoded)
      : style_(style), input_(input), output_(output), reencoded_(reencoded) {}

  void run() {
    StreamStep step = StreamStep::prologue;
    while (step != StreamStep::close) step = perform(step);
  }

 private:
  StreamStep perform(StreamStep step) {
    switch (step) {
      case StreamStep::prologue: return prologue();
      case StreamStep::pageStart: return pageStart();
      case StreamStep::columnStart: return columnStart();
      case StreamStep::lineStep: return lineStep();
      case StreamStep::columnEnd: return columnEnd();
      case StreamStep::pageEnd: return pageEnd();
      case StreamStep::streamEnd: return streamEnd();
      case StreamStep::close: break;
    }
    return StreamStep::close;
  }

  StreamStep prologue() {
    if (reencoded_) defineReencodedCourier(output_);
    output_.line({reencoded_ ? reencodedCourierName : "/Courier", " findfont [", numberItemText(style_.xSize), "0 0",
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
    rowY_ = style_.firstRowY;
    output_.line({numberItemText(columnX_), " ", numberItemText(style_.firstRowY), " moveto "});
    return StreamStep::lineStep;
  }

  StreamStep lineStep() {
    if (inputDone()) return StreamStep::streamEnd;
    if (carriedEmpty()) {
      const PreparedLine prepared = prepareLine(input_.readLine(readRoom_), preparedRoom_);
      carried_ = prepared.text;
      carriedFormFeed_ = prepared.holdsFormFeed;
    }
    const std::size_t feed = carriedFormFeed_ ? carried_.find(formFeed) : std::string_view::npos;
    std::string_view pieceText;
    if (feed != std::string_view::npos) {
      pieceText = carried_.substr(0, feed);
      carried_.remove_prefix(feed + 1);
      rowY_ = style_.lastRowY;
    } else {
      pieceText = carried_;
      carried_ = {};
    }
    output_.line({"(", pieceText, ") showline "});
    output_.textLineWritten(pieceText);
    rowY_ = wrapped(rowY_ - style_.ySize);
    return rowY_ > style_.lastRowY ? StreamStep::lineStep : StreamStep::columnEnd;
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

  // What is left of the current line, seen where it lies: in the source's
  // buffer or in one of the two rooms, which are reused from line to line. A
  // line with many form feeds is cut into pieces without moving its bytes,
  // and the source is not called while a piece is left, so the view holds.
  bool carriedEmpty() const { return carried_.empty(); }
  bool inputDone() { return carriedEmpty() && input_.atEnd(); }

  const PrintStyle& style_;
  LineSource& input_;
  LineSink& output_;
  bool reencoded_;
  std::string readRoom_;
  std::string preparedRoom_;
  std::string_view carried_;
  bool carriedFormFeed_ = false;
  std::int16_t columnX_ = firstColumnX;
  std::int16_t rowY_ = 0;
};

}  // namespace

void writePageStream(const PrintStyle& style, LineSource& input, LineSink& output, TextEncoding encoding) {
  if (encoding == TextEncoding::bytes) {
    PageStream(style, input, output, false).run();
    return;
  }
  DecodingLineSource decoded(input, encoding);
  PageStream(style, decoded, output, true).run();
}

}  // namespace pagewerk
