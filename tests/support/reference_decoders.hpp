#pragma once
// Decoders written from the PostScript filters' definitions, apart from the
// program's encoders, to read back what those wrote: ASCII85Decode,
// LZWDecode (EarlyChange 1) and FlateDecode (zlib's inflate). Each gives
// nothing when its input breaks a rule of the format.

#include <zlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pagewerk::testing {

// White space anywhere is skipped; "z" stands for four zero bytes; the data
// ends at "~>", and anything after it is left in rest.
inline std::optional<std::string> decodeAscii85(std::string_view text, std::string_view* rest = nullptr) {
  std::string out;
  std::uint64_t value = 0;
  int count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\0') continue;
    if (c == 'z' && count == 0) {
      out.append(4, '\0');
      continue;
    }
    if (c == '~') {
      if (i + 1 >= text.size() || text[i + 1] != '>' || count == 1) return std::nullopt;
      if (count > 0) {
        for (int pad = count; pad < 5; ++pad) value = value * 85 + 84;
        for (int b = 0; b < count - 1; ++b) out += static_cast<char>((value >> (24 - 8 * b)) & 0xFF);
      }
      if (rest) *rest = text.substr(i + 2);
      return out;
    }
    if (c < '!' || c > 'u') return std::nullopt;
    value = value * 85 + static_cast<std::uint64_t>(c - '!');
    if (++count == 5) {
      if (value > 0xFFFFFFFFu) return std::nullopt;
      for (int b = 0; b < 4; ++b) out += static_cast<char>((value >> (24 - 8 * b)) & 0xFF);
      value = 0;
      count = 0;
    }
  }
  return std::nullopt;  // no end mark
}

// Codes of 9 to 12 bits, most significant first; 256 clears, 257 ends; the
// width grows when the next entry + 1 reaches a power of two. The end code
// is required, and so is a first code after each clear that is a byte.
// consumed: how many input bytes the decoder needed, the end code's byte
// the last.
inline std::optional<std::string> decodeLzw(std::string_view data, std::size_t* consumed = nullptr) {
  std::vector<std::string> table(4096);
  for (int i = 0; i < 256; ++i) table[i] = std::string(1, static_cast<char>(i));
  int next = 258;
  int width = 9;
  int previous = -1;
  std::uint32_t bits = 0;
  int held = 0;
  std::size_t position = 0;
  std::string out;
  for (;;) {
    while (held < width) {
      if (position >= data.size()) return std::nullopt;
      bits = (bits << 8) | static_cast<unsigned char>(data[position++]);
      held += 8;
    }
    const int code = static_cast<int>((bits >> (held - width)) & ((1u << width) - 1));
    held -= width;
    if (code == 256) {
      next = 258;
      width = 9;
      previous = -1;
      continue;
    }
    if (code == 257) {
      if (consumed) *consumed = position;
      return out;
    }
    std::string entry;
    if (previous < 0) {
      if (code > 255) return std::nullopt;
      entry = table[code];
    } else {
      if (code < next) {
        entry = table[code];
      } else if (code == next) {
        entry = table[previous] + table[previous][0];
      } else {
        return std::nullopt;
      }
      if (next >= 4096) return std::nullopt;
      table[next++] = table[previous] + entry[0];
      if (next + 1 >= (1 << width) && width < 12) ++width;
    }
    out += entry;
    previous = code;
  }
}

// A zlib stream, whole, with its check; consumed as for LZW.
inline std::optional<std::string> decodeFlate(std::string_view data, std::size_t* consumed = nullptr) {
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return std::nullopt;
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  std::string out;
  int result = Z_OK;
  while (result == Z_OK) {
    char buffer[16384];
    stream.next_out = reinterpret_cast<Bytef*>(buffer);
    stream.avail_out = sizeof buffer;
    result = inflate(&stream, Z_NO_FLUSH);
    out.append(buffer, sizeof buffer - stream.avail_out);
    if (result == Z_BUF_ERROR && stream.avail_in == 0) break;
  }
  const std::size_t used = data.size() - stream.avail_in;
  inflateEnd(&stream);
  if (result != Z_STREAM_END) return std::nullopt;
  if (consumed) *consumed = used;
  return out;
}

}  // namespace pagewerk::testing
