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
// With an encoding other than bytes, each line is decoded as it is read and
// the prologue first defines the re-encoded Courier that shows its codes;
// with bytes, the lines go out as they were read, in Courier's own encoding.
void writePageStream(const PrintStyle& style, LineSource& input, LineSink& output,
                     TextEncoding encoding = TextEncoding::bytes);

}  // namespace pagewerk
