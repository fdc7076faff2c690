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
#include "pages/line_wrapping.hpp"
#include "pages/line_sink.hpp"

namespace pagewerk {

// The bytes that close a text line, before the line end.
inline constexpr std::string_view showlineText = ") showline ";

// A long piece is prepared this many bytes at a time, so that the room asked
// for stays small whatever the length of the line.
inline constexpr std::size_t preparedChunk = 4096;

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
  // end; returns where the line goes on.
  WrappedSlot textLine(Cursor& cursor, const char* from, const char* end, std::size_t width, std::uint32_t owed) {
    char* out;
    WrappedSlot slot{};
    // A slot without a width takes the line whole, chunk by chunk, unless
    // it starts with blanks owed by a narrower column before it.
    if (width == unwrapped && owed == 0) {
      out = preparedPiece(cursor, from, end);
      slot.rest = from;
    } else {
      out = reserve(cursor, 1 + slotRoom(static_cast<std::size_t>(end - from), width) + closingRoom);
      *out++ = '(';
      slot = prepareSlot(from, end, out, width, owed);
      out = slot.end;
    }
    // One move of a constant size for the fixed bytes; the room holds it.
    std::memcpy(out, cursor.closing.data(), closingRoom);
    cursor.next = out + cursor.closingSize;
    return slot;
  }

  // count text lines of empty pieces, each one move of sixteen bytes.
  void emptyTextLines(Cursor& cursor, std::size_t count) {
    std::array<char, closingRoom> emptyLine{};
    emptyLine[0] = '(';
    std::copy_n(cursor.closing.begin(), closingRoom - 1, emptyLine.begin() + 1);
    const std::size_t size = 1 + cursor.closingSize;
    char* out = reserve(cursor, count * size + closingRoom);
    for (std::size_t i = 0; i < count; ++i, out += size) std::memcpy(out, emptyLine.data(), closingRoom);
    cursor.next = out;
  }

  void pageEnded() {}
  // Hands the sink what is written, before anything that may end the stream.
  void settle(Cursor& cursor) { refill(cursor, 0); }

 private:
  static constexpr std::size_t closingRoom = std::tuple_size_v<decltype(RoomCursor::closing)>;

  // "(" and the prepared piece, chunk by chunk; from is left where the
  // piece stopped, and the result is where the closing bytes go.
  char* preparedPiece(Cursor& cursor, const char*& from, const char* end) {
    char* out = reserve(cursor, 1 + roomFor(from, end));
    *out++ = '(';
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

  WrappedSlot textLine(Cursor&, const char* from, const char* end, std::size_t width, std::uint32_t owed) {
    if (width != unwrapped || owed != 0) {
      const std::size_t room = slotRoom(static_cast<std::size_t>(end - from), width);
      if (piece_.size() < room) piece_.resize(room);
      const WrappedSlot slot = prepareSlot(from, end, piece_.data(), width, owed);
      written(std::string_view(piece_.data(), static_cast<std::size_t>(slot.end - piece_.data())));
      return slot;
    }
    std::size_t size = 0;
    for (;;) {
      const char* const chunkEnd = from + std::min<std::size_t>(static_cast<std::size_t>(end - from), preparedChunk);
      const std::size_t room = size + preparedRoom(static_cast<std::size_t>(chunkEnd - from));
      if (piece_.size() < room) piece_.resize(room);
      const PreparedPiece piece = preparePiece(from, chunkEnd, piece_.data() + size);
      size = static_cast<std::size_t>(piece.end - piece_.data());
      from = piece.rest;
      if (from != chunkEnd || from == end) break;
    }
    written(std::string_view(piece_.data(), size));
    return {from, nullptr, 0};
  }

  void emptyTextLines(Cursor&, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) written({});
  }

  void pageEnded() { sink_.pageEnded(); }
  void settle(Cursor&) {}

 private:
  void written(std::string_view piece) {
    sink_.line({"(", piece, showlineText});
    sink_.textLineWritten(piece);
  }

  LineSink& sink_;
  // Reused from line to line; it only grows.
  std::string piece_;
};

}  // namespace pagewerk
