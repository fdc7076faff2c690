#pragma once
// The two ways the page stream hands its lines to a sink: written straight
// into room that the sink lends (a file: no call per line, and a prepared
// piece is written once, where it stays), or line by line with the calls
// after each text line and page (the printer, whose user watches each line).
// The stream is written once over either.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <tuple>

#include "pages/line_preparation.hpp"
#include "pages/line_preparation_blocks.hpp"
#include "pages/line_wrapping.hpp"
#include "pages/line_sink.hpp"

namespace pagewerk {

// The bytes that close a text line, before the line end.
inline constexpr std::string_view showlineText = ") showline ";

// A long piece is prepared this many bytes at a time, so that the room asked
// for stays small whatever the length of the line.
inline constexpr std::size_t preparedChunk = 4096;

// A text line whose piece runs on into the next part of a long line (see
// LineSource::lineGoesOn): it stays open, without its closing bytes, and the
// next part is prepared on into it, so that a line of any length is written
// as it would be whole. characters counts what the open line shows so far,
// against the column's width.
struct OpenSlot {
  bool open = false;
  std::size_t characters = 0;
};

// The characters that prepared bytes show: an escape and its byte are one.
inline std::size_t shownCharacters(const char* from, const char* end) {
  std::size_t characters = 0;
  for (; from < end; ++characters) from += *from == '\\' ? 2 : 1;
  return characters;
}

// Whether the slot just prepared stays open for the next part: when it took
// its piece up to the end of a part that goes on, and was not cut inside a
// tab. A slot that is full stays open too: the line as a whole would go on
// after it, and a form feed that comes next is its cut, not a slot of its
// own; the next part then finds no room left and closes it.
inline bool staysOpen(const WrappedSlot& slot, const char* end, bool goesOn) {
  return goesOn && slot.rest == end && slot.owed == 0;
}

// Where the next byte goes and where the room ends. The stream keeps it in
// a local while it writes a run of text lines: bytes stored through a char
// pointer might be any member of an object, which would then be read again
// after every store, but never a local whose address is not handed out.
struct RoomCursor {
  char* next;
  char* end;
  // The bytes that close a text line, kept with the cursor for the same
  // reason: ") showline " and the line end, written by one move of sixteen.
  std::array<char, 16> closing;
  std::size_t closingSize;
  // An empty text line, "(" and the closing bytes, in the same way.
  std::array<char, 16> emptyLine;
};

class LentRoomOutput {
 public:
  using Cursor = RoomCursor;

  // The lent room's line end is at most two bytes (13 10, 13 or 10), so that
  // the bytes closing a text line fit one move of sixteen.
  LentRoomOutput(LineSink& sink, const LentRoom& first) : sink_(sink), lineEnd_(first.lineEnd.substr(0, 2)) {
    cursor_.next = first.bytes.data();
    cursor_.end = first.bytes.data() + first.bytes.size();
    cursor_.closing.fill(' ');
    std::copy(showlineText.begin(), showlineText.end(), cursor_.closing.begin());
    std::copy(lineEnd_.begin(), lineEnd_.end(), cursor_.closing.begin() + showlineText.size());
    cursor_.closingSize = showlineText.size() + lineEnd_.size();
    cursor_.emptyLine[0] = '(';
    std::copy_n(cursor_.closing.begin(), cursor_.emptyLine.size() - 1, cursor_.emptyLine.begin() + 1);
  }

  Cursor cursor() const { return cursor_; }
  void keep(Cursor cursor) { cursor_ = cursor; }

  void line(std::initializer_list<std::string_view> items) {
    std::size_t size = lineEnd_.size();
    for (std::string_view item : items) size += item.size();
    char* out = reserve(cursor_, size);
    for (std::string_view item : items) out = put(out, item);
    cursor_.next = put(out, lineEnd_);
  }

  // "(", the prepared piece at from (up to a form feed or end, and at most
  // width characters after the owed blanks), ") showline " and the line
  // end; returns where the line goes on. With goesOn, end is that of a part
  // of the line: a slot that takes it all and has room left stays open
  // (the "(" of an open one is already written, and so are its characters).
  WrappedSlot textLine(Cursor& cursor, const char* from, const char* end, std::size_t width, std::uint32_t owed,
                       bool goesOn, OpenSlot& open) {
    char* out;
    WrappedSlot slot{};
    const std::size_t left = width == unwrapped ? unwrapped : width - open.characters;
    // A slot without a width takes the line whole, chunk by chunk, unless
    // it starts with blanks owed by a narrower column before it.
    if (left == unwrapped && owed == 0) {
      out = preparedPiece(cursor, from, end, !open.open);
      slot.rest = from;
      if (goesOn && slot.rest == end) {
        open = {true, 0};
        cursor.next = out;
        return slot;
      }
    } else {
      out = reserve(cursor, 1 + slotRoom(static_cast<std::size_t>(end - from), left) + closingRoom);
      if (!open.open) *out++ = '(';
      char* const start = out;
      slot = prepareSlot(from, end, out, left, owed);
      out = slot.end;
      if (staysOpen(slot, end, goesOn)) {
        open = {true, open.characters + shownCharacters(start, out)};
        cursor.next = out;
        return slot;
      }
    }
    open = {};
    // One move of a constant size for the fixed bytes; the room holds it.
    std::memcpy(out, cursor.closing.data(), closingRoom);
    cursor.next = out + cursor.closingSize;
    return slot;
  }

  // The Line step over whole lines, slot after slot, written straight into
  // the room: from and end are what is left of the current line, owed the
  // blanks of a tab cut at the last slot's end, and line the next line, up
  // to last (no line from last on is taken: a part of a longer line is left
  // to textLine, as a line longer than a chunk when it is not wrapped).
  // Stops there, or when slotsLeft reaches zero, which a form feed sets to
  // slotsAfterFormFeed. Nearly every line of a text takes this loop, which
  // holds what it needs in locals: one comparison more than its preparation
  // for a line that fits its slot.
  void wholeLines(Cursor& cursor, const std::string_view*& line, const std::string_view* last, const char*& from,
                  const char*& end, std::uint32_t& owed, std::uint64_t& slotsLeft, std::uint64_t slotsAfterFormFeed,
                  std::size_t width) {
    char* next = cursor.next;
    const char* at = from;
    const char* lineEnd = end;
    std::uint32_t blanks = owed;
    std::uint64_t slots = slotsLeft;
    const std::string_view* nextLine = line;
    while (slots != 0) {
      if (at == lineEnd && blanks == 0) {
        // The next line: nearly always one that fits its slot whole.
        if (!(nextLine < last)) break;
        const std::size_t size = nextLine->size();
        if (size == 0) {
          // A run of empty lines (blank pages, spacing): one move of
          // sixteen each, up to the column's end.
          const auto most = static_cast<std::size_t>(std::min<std::uint64_t>(slots, static_cast<std::uint64_t>(last - nextLine)));
          const std::size_t emptySize = 1 + cursor.closingSize;
          if (static_cast<std::size_t>(cursor.end - next) < most * emptySize + closingRoom) {
            cursor.next = next;
            refill(cursor, most * emptySize + closingRoom);
            next = cursor.next;
          }
          std::size_t run = 0;
          do {
            std::memcpy(next, cursor.emptyLine.data(), closingRoom);
            next += emptySize;
            ++run;
          } while (run != most && nextLine[run].empty());
          nextLine += run;
          slots -= run;
          continue;
        }
        if (width == unwrapped && size > preparedChunk) break;
        at = nextLine->data();
        lineEnd = at + size;
        ++nextLine;
        if (size <= width && (width == unwrapped || !tabsFirst(at, lineEnd))) {
          // Nearly every line: one that may fit its slot whole.
          const std::size_t room = 1 + preparedRoom(size) + closingRoom;
          if (static_cast<std::size_t>(cursor.end - next) < room) {
            cursor.next = next;
            refill(cursor, room);
            next = cursor.next;
          }
          *next = '(';
          char* const start = next + 1;
          const PreparedPiece piece = preparation_detail::preparePieceInline(at, lineEnd, start);
          char* textEnd = piece.end;
          if (static_cast<std::size_t>(piece.end - start) <= width) {
            at = piece.rest;
          } else {
            // Longer prepared than the width: cut only by a tab.
            const WrappedSlot slot = fittedSlot(at, piece, start, width);
            textEnd = slot.end;
            at = slot.rest;
            blanks = slot.owed;
          }
          closeTextLine(cursor, next, textEnd, at, lineEnd, blanks, slots, slotsAfterFormFeed);
          continue;
        }
      }
      // A line longer than the width, one that starts with a tab, or the
      // rest of one that its slot cut.
      const auto size = static_cast<std::size_t>(lineEnd - at);
      const std::size_t room = 1 + slotRoom(size, width) + closingRoom;
      if (static_cast<std::size_t>(cursor.end - next) < room) {
        cursor.next = next;
        refill(cursor, room);
        next = cursor.next;
      }
      *next = '(';
      char* const start = next + 1;
      char* textEnd;
      // Most of them: no blanks owed, no tab first, and the line's rest
      // whole or, longer in bytes than the width, no tab in its first width
      // bytes, which are then the slot's characters.
      const char* const stop = size <= width ? lineEnd : at + width;
      if (blanks == 0 && !tabsFirst(at, lineEnd) && (stop == lineEnd || !tabAmong(at, stop))) {
        const PreparedPiece piece = preparation_detail::preparePieceInline(at, stop, start);
        textEnd = piece.end;
        if (stop != lineEnd || static_cast<std::size_t>(piece.end - start) <= width) {
          at = piece.rest;
        } else {
          // Longer prepared than the width: cut only by a tab.
          const WrappedSlot slot = fittedSlot(at, piece, start, width);
          textEnd = slot.end;
          at = slot.rest;
          blanks = slot.owed;
        }
      } else {
        const WrappedSlot slot = prepareCutSlot(at, lineEnd, start, width, blanks);
        textEnd = slot.end;
        at = slot.rest;
        blanks = slot.owed;
      }
      closeTextLine(cursor, next, textEnd, at, lineEnd, blanks, slots, slotsAfterFormFeed);
    }
    cursor.next = next;
    from = at;
    end = lineEnd;
    owed = blanks;
    slotsLeft = slots;
    line = nextLine;
  }

  // Closes a text line left open for a part that did not come.
  void closeSlot(Cursor& cursor, OpenSlot& open) {
    if (!open.open) return;
    open = {};
    char* const out = reserve(cursor, closingRoom);
    std::memcpy(out, cursor.closing.data(), closingRoom);
    cursor.next = out + cursor.closingSize;
  }

  // count text lines of empty pieces, each one move of sixteen bytes.
  void emptyTextLines(Cursor& cursor, std::size_t count) {
    const std::size_t size = 1 + cursor.closingSize;
    char* out = reserve(cursor, count * size + closingRoom);
    for (std::size_t i = 0; i < count; ++i, out += size) std::memcpy(out, cursor.emptyLine.data(), closingRoom);
    cursor.next = out;
  }

  void pageEnded() {}
  // Hands the sink what is written, before anything that may end the stream.
  void settle(Cursor& cursor) { refill(cursor, 0); }

 private:
  static constexpr std::size_t closingRoom = std::tuple_size_v<decltype(RoomCursor::closing)>;

  // The bytes that close a slot's text line at textEnd, and the slot count:
  // a slot cut at a form feed goes on after it, in a new column or page.
  static void closeTextLine(const Cursor& cursor, char*& next, char* textEnd, const char*& at, const char* lineEnd,
                            std::uint32_t blanks, std::uint64_t& slots, std::uint64_t slotsAfterFormFeed) {
    std::memcpy(textEnd, cursor.closing.data(), closingRoom);
    next = textEnd + cursor.closingSize;
    if (at != lineEnd && *at == '\f' && blanks == 0) {
      ++at;
      slots = slotsAfterFormFeed;
    }
    --slots;
  }

  // "(" (when opening is set) and the prepared piece, chunk by chunk; from
  // is left where the piece stopped, and the result is where the closing
  // bytes go.
  char* preparedPiece(Cursor& cursor, const char*& from, const char* end, bool opening) {
    char* out = reserve(cursor, 1 + roomFor(from, end));
    if (opening) *out++ = '(';
    if (static_cast<std::size_t>(end - from) <= preparedChunk) {
      // Nearly every line: the piece in one chunk.
      const PreparedPiece piece = preparePiece(from, end, out);
      from = piece.rest;
      return piece.end;
    }
    for (;;) {
      const char* const chunkEnd = from + std::min<std::size_t>(static_cast<std::size_t>(end - from), preparedChunk);
      const PreparedPiece piece = preparePiece(from, chunkEnd, out);
      out = piece.end;
      from = piece.rest;
      if (from != chunkEnd || from == end) return out;
      cursor.next = out;
      out = reserve(cursor, roomFor(from, end));
    }
  }
  // Room for the next chunk of the piece and the bytes that close the line.
  static std::size_t roomFor(const char* from, const char* end) {
    return preparedRoom(std::min<std::size_t>(static_cast<std::size_t>(end - from), preparedChunk)) + closingRoom;
  }
  char* reserve(Cursor& cursor, std::size_t size) {
    if (static_cast<std::size_t>(cursor.end - cursor.next) < size) refill(cursor, size);
    return cursor.next;
  }
  void refill(Cursor& cursor, std::size_t size) {
    const LentRoom room = sink_.room(cursor.next, size);
    cursor.next = room.bytes.data();
    cursor.end = room.bytes.data() + room.bytes.size();
  }
  static char* put(char* out, std::string_view bytes) {
    if (!bytes.empty()) std::memcpy(out, bytes.data(), bytes.size());
    return out + bytes.size();
  }

  LineSink& sink_;
  Cursor cursor_;
  std::string_view lineEnd_;
};

class LineByLineOutput {
 public:
  struct Cursor {};

  explicit LineByLineOutput(LineSink& sink) : sink_(sink) {}

  Cursor cursor() const { return {}; }
  void keep(Cursor) {}

  void line(std::initializer_list<std::string_view> items) { sink_.line(items); }

  // As the other output's, with the text line of an open slot gathered in
  // piece_ until it closes: the sink takes whole lines.
  WrappedSlot textLine(Cursor&, const char* from, const char* end, std::size_t width, std::uint32_t owed,
                       bool goesOn, OpenSlot& open) {
    const std::size_t base = open.open ? openSize_ : 0;
    const std::size_t left = width == unwrapped ? unwrapped : width - open.characters;
    WrappedSlot slot{};
    std::size_t size = base;
    if (left != unwrapped || owed != 0) {
      const std::size_t room = base + slotRoom(static_cast<std::size_t>(end - from), left);
      if (piece_.size() < room) piece_.resize(room);
      slot = prepareSlot(from, end, piece_.data() + base, left, owed);
      size = static_cast<std::size_t>(slot.end - piece_.data());
    } else {
      size = preparedPiece(from, end, base);
      slot = {from, nullptr, 0};
    }
    if (staysOpen(slot, end, goesOn)) {
      const std::size_t shown = left == unwrapped ? 0 : shownCharacters(piece_.data() + base, piece_.data() + size);
      open = {true, open.characters + shown};
      openSize_ = size;
      return slot;
    }
    open = {};
    written(std::string_view(piece_.data(), size));
    return slot;
  }

  void closeSlot(Cursor&, OpenSlot& open) {
    if (!open.open) return;
    open = {};
    written(std::string_view(piece_.data(), openSize_));
  }

  void emptyTextLines(Cursor&, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) written({});
  }

  void pageEnded() { sink_.pageEnded(); }
  void settle(Cursor&) {}

 private:
  // The piece at from, prepared chunk by chunk into piece_ after its first
  // size bytes; from is left where it stopped. Returns the new size.
  std::size_t preparedPiece(const char*& from, const char* end, std::size_t size) {
    for (;;) {
      const char* const chunkEnd = from + std::min<std::size_t>(static_cast<std::size_t>(end - from), preparedChunk);
      const std::size_t room = size + preparedRoom(static_cast<std::size_t>(chunkEnd - from));
      if (piece_.size() < room) piece_.resize(room);
      const PreparedPiece piece = preparePiece(from, chunkEnd, piece_.data() + size);
      size = static_cast<std::size_t>(piece.end - piece_.data());
      from = piece.rest;
      if (from != chunkEnd || from == end) return size;
    }
  }

  void written(std::string_view piece) {
    sink_.line({"(", piece, showlineText});
    sink_.textLineWritten(piece);
  }

  LineSink& sink_;
  // Reused from line to line; it only grows.
  std::string piece_;
  std::size_t openSize_ = 0;  // the bytes of an open slot's line in piece_
};

}  // namespace pagewerk
