#pragma once
// Whether a text holds any byte past 127 before its end mark (byte 26): a
// text that holds none is plain ASCII in every character set the program
// reads, and is written as it is. The mark is searched for first, then the
// bytes before it are or'ed together sixteen at a time, so a file is looked
// at for less than the time of a byte search.

#include <cstddef>

namespace pagewerk {

enum class TextScan {
  beyondAscii,  // a byte past 127 comes before any end mark
  endMark,      // the end mark comes first: nothing after it is text
  plain,        // neither: the text may go on past end
};

TextScan scanText(const char* from, const char* end);

// The same over the rest of an open file, from its current offset to its
// end, read with pread so that the offset stays where it is. Gives unknown
// where the descriptor cannot be read at an offset (a pipe, a terminal):
// then only what has been read already can tell.
enum class FileScan { beyondAscii, ascii, unknown };
FileScan scanRestOfFile(int descriptor);

}  // namespace pagewerk
