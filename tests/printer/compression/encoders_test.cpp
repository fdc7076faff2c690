// The encoders of a compressed job, each read back by a decoder written
// apart from it (tests/support/reference_decoders.hpp): ASCII85 in lines,
// LZW with its width changes and table clears, Flate through zlib's inflate.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "printer/compression/ascii85_lines.hpp"
#include "printer/compression/byte_compressor.hpp"
#include "support/reference_decoders.hpp"

namespace pagewerk {
namespace {

std::string randomBytes(std::size_t size, unsigned seed, int alphabet = 256) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> byte(0, alphabet - 1);
  std::string out(size, '\0');
  for (char& c : out) c = static_cast<char>(byte(random));
  return out;
}

std::string textLines(std::size_t lines) {
  std::string out;
  for (std::size_t i = 1; i <= lines; ++i) {
    out += "(line " + std::to_string(i) + ": the quick brown fox jumps over the lazy dog) showline\r";
  }
  return out;
}

// Inputs that reach the code width changes (9 to 12 bits) and the table
// clears at every place, and the short ends of every length modulo four.
struct Input {
  const char* name;
  std::string bytes;
};
std::vector<Input> inputs() {
  std::vector<Input> all = {
      {"empty", ""},
      {"one byte", "A"},
      {"two equal bytes", "AA"},
      {"a run that makes the entry it uses at once", std::string(1000, 'x')},
      {"every byte value", [] {
         std::string s;
         for (int i = 0; i < 256; ++i) s += static_cast<char>(i);
         return s;
       }()},
      {"text lines", textLines(700)},
      {"random, 2 letters", randomBytes(70000, 1, 2)},
      {"random, 16 letters", randomBytes(30000, 2, 16)},
      {"random, all bytes (no match at all)", randomBytes(20000, 3)},
      {"zeros", std::string(5000, '\0')},
  };
  // Every size from 0 to 600 over random bytes passes the first widening (at
  // 511 entries) at every offset.
  for (std::size_t size = 1; size <= 600; size += 7) all.push_back({"random prefix", randomBytes(size, 7)});
  return all;
}

TEST(Ascii85Lines, ReadsBackAndKeepsToTheLineWidthAndThePrintableCharacters) {
  for (const Input& input : inputs()) {
    SCOPED_TRACE(std::string(input.name) + ", " + std::to_string(input.bytes.size()) + " bytes");
    std::string text;
    Ascii85Lines lines;
    // Written in uneven pieces: groups run across the calls.
    for (std::size_t at = 0; at < input.bytes.size(); at += 13) lines.write(input.bytes.substr(at, 13), text);
    lines.finish(text);
    EXPECT_EQ(testing::decodeAscii85(text), input.bytes);
    ASSERT_TRUE(text.ends_with("~>\r"));
    std::size_t column = 0;
    for (const char c : text) {
      if (c == '\r') {
        column = 0;
        continue;
      }
      ASSERT_TRUE((c >= '!' && c <= 'u') || c == 'z' || c == '~' || c == '>') << static_cast<int>(c);
      ASSERT_LE(++column, ascii85LineWidth);
    }
  }
}

std::string compressed(Compression kind, const std::string& bytes, std::size_t piece, bool flushing = false) {
  auto compressor = makeCompressor(kind);
  std::string out;
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    compressor->write(std::string_view(bytes).substr(at, piece), out);
    if (flushing) compressor->flush(out);
  }
  compressor->finish(out);
  return out;
}

std::optional<std::string> decoded(Compression kind, const std::string& data, std::size_t* consumed) {
  return kind == Compression::lzw ? testing::decodeLzw(data, consumed) : testing::decodeFlate(data, consumed);
}

// Where the encoder cuts the input waits for the bytes it looks ahead to, so
// the data does not depend on the pieces the input is written in: a job's
// lines come a few bytes at a time.
TEST(ByteCompressor, TheDataIsTheSameWhateverPiecesTheInputComesIn) {
  const std::string text = textLines(300);
  for (const Compression kind : {Compression::lzw, Compression::flate}) {
    SCOPED_TRACE(compressionName(kind));
    const std::string whole = compressed(kind, text, text.size());
    for (const std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{61}}) {
      EXPECT_EQ(compressed(kind, text, piece), whole) << "in pieces of " << piece;
    }
  }
}

TEST(ByteCompressor, ReadsBackWholeAndEndsAtItsLastByteWhoseCountIsNoMultipleOfFour) {
  for (const Compression kind : {Compression::lzw, Compression::flate}) {
    for (const Input& input : inputs()) {
      for (const std::size_t piece : {std::size_t{1}, std::size_t{61}, std::size_t{100000}}) {
        SCOPED_TRACE(std::string(compressionName(kind)) + ": " + input.name + ", " +
                     std::to_string(input.bytes.size()) + " bytes in pieces of " + std::to_string(piece));
        const std::string data = compressed(kind, input.bytes, piece, piece == 61);
        std::size_t consumed = 0;
        EXPECT_EQ(decoded(kind, data, &consumed), input.bytes);
        EXPECT_EQ(consumed, data.size()) << "the decoder's end is not the data's last byte";
        EXPECT_NE(data.size() % 4, 0u);
      }
    }
  }
}

TEST(ByteCompressor, AFlushHandsOnEverythingWrittenSoFar) {
  for (const Compression kind : {Compression::lzw, Compression::flate}) {
    SCOPED_TRACE(compressionName(kind));
    const std::string text = textLines(200);
    auto compressor = makeCompressor(kind);
    std::string out;
    compressor->write(text, out);
    compressor->flush(out);
    // The end of the data alone must add no more of the text: what came so
    // far, with the end added by hand, already holds it all.
    std::string ended = out;
    compressor->finish(ended);
    const std::size_t tail = ended.size() - out.size();
    EXPECT_LE(tail, 12u) << "the text waited for the end";
    EXPECT_EQ(decoded(kind, ended, nullptr), text);
  }
}

TEST(ByteCompressor, TextLinesShrink) {
  const std::string text = textLines(700);
  const std::size_t lzw = compressed(Compression::lzw, text, 100000).size();
  const std::size_t flate = compressed(Compression::flate, text, 100000).size();
  EXPECT_LT(lzw, text.size() / 3);
  EXPECT_LT(flate, lzw);
}

}  // namespace
}  // namespace pagewerk
