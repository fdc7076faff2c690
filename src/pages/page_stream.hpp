#pragma once
// The PostScript page stream: a prologue that selects the scaled Courier and
// defines showline, then pages of one or two columns with one text line per
// line slot. Page and column breaks follow from the style and from the form
// feeds in the text, so a file and the printer get the same breaks.

#include "console/settings.hpp"
#include "pages/line_sink.hpp"
#include "pages/print_style.hpp"

namespace pagewerk {

// Reads input to its end and writes the whole stream to output. Ends for every
// style, since every line slot either ends the stream or consumes input.
// With an encoding other than bytes, a text that holds a byte past 127 is
// decoded line by line as it is read, and the prologue first defines the
// re-encoded Courier that shows its codes; any other text goes out as it was
// read, in Courier's own encoding. With wrap, a line longer than its column
// goes on in the next slot (line_wrapping.hpp); with run it is written whole.
void writePageStream(const PrintStyle& style, LineSource& input, LineSink& output,
                     TextEncoding encoding = TextEncoding::bytes, LongLines longLines = LongLines::wrap);

}  // namespace pagewerk
