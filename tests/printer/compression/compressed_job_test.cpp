// A job's bytes as compressed blocks between the serial channel's control
// codes: read back block by block with the reference decoders, and run by
// Ghostscript, which must go on with the PostScript after each block
// although the end mark arrives after the block's data.
#include "printer/compression/compressed_job.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/pdf_reading.hpp"
#include "support/reference_decoders.hpp"
#include "support/test_session.hpp"
#include "support/tmux_screen.hpp"

namespace pagewerk {
namespace {

std::string header(Compression kind) {
  return std::string("currentfile /ASCII85Decode filter ") + decodeFilterName(kind) + " filter cvx exec\r";
}

struct Sent {
  std::string line;           // all the job's bytes on the line
  std::vector<std::size_t> writes;  // the size of each send
};

Sent compress(Compression kind, const std::vector<std::string>& pieces) {
  Sent sent;
  CompressedJob job(kind, [&](std::string_view bytes) {
    sent.line += bytes;
    sent.writes.push_back(bytes.size());
  });
  for (const std::string& piece : pieces) job.write(piece);
  job.finish();
  EXPECT_EQ(job.lineBytes(), sent.line.size());
  return sent;
}

// The job back from the line: each block decoded, every other byte as it
// came. Nothing when a block does not decode; outside lists what came
// outside the blocks.
std::optional<std::string> readBack(Compression kind, std::string_view line, std::string* outside = nullptr) {
  std::string job;
  const std::string opener = header(kind);
  while (!line.empty()) {
    if (!line.starts_with(opener)) {
      job += line.front();
      if (outside) *outside += line.front();
      line.remove_prefix(1);
      continue;
    }
    line.remove_prefix(opener.size());
    std::string_view rest;
    const auto text = testing::decodeAscii85(line, &rest);
    if (!text) return std::nullopt;
    const auto data = kind == Compression::lzw ? testing::decodeLzw(*text) : testing::decodeFlate(*text);
    if (!data) return std::nullopt;
    // The end mark ends a line of its own.
    if (!rest.starts_with("\r")) return std::nullopt;
    job += *data;
    line = rest.substr(1);
  }
  return job;
}

TEST(CompressedJob, ControlCodesGoBetweenBlocksAsThemselvesAndTheRestReadsBack) {
  const std::string pages = "%!PS\r/Courier findfont 10 scalefont setfont\r(a line) show showpage\r";
  const struct {
    const char* name;
    std::vector<std::string> pieces;
    std::string outside;  // what goes as it is
  } cases[] = {
      {"one piece", {pages}, ""},
      {"in small pieces", {pages.substr(0, 5), pages.substr(5, 20), pages.substr(25)}, ""},
      {"the stream end's byte 4, then a line end", {pages, " showpage \x04", "\r"}, "\x04\r"},
      {"two jobs in one file", {pages + "\x04" + pages + "\x04"}, "\x04\x04"},
      {"a status request and an interrupt inside", {"(a) show\x14(b) show\x03(c) show"}, "\x14\x03"},
      {"flow control bytes", {"(x)\x11(y)\x13"}, "\x11\x13"},
      {"only blanks", {" \r\n\t"}, " \r\n\t"},
      {"nothing", {}, ""},
  };
  for (const Compression kind : {Compression::lzw, Compression::flate}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(compressionName(kind)) + ": " + c.name);
      std::string whole;
      for (const std::string& piece : c.pieces) whole += piece;
      const Sent sent = compress(kind, c.pieces);
      std::string outside;
      EXPECT_EQ(readBack(kind, sent.line, &outside), whole);
      EXPECT_EQ(outside, c.outside);
      // The control codes of the job, and no other.
      std::string codes;
      for (const char byte : sent.line) {
        if (isLineControlCode(byte)) codes += byte;
      }
      std::string wanted;
      for (const char byte : whole) {
        if (isLineControlCode(byte)) wanted += byte;
      }
      EXPECT_EQ(codes, wanted);
    }
  }
}

TEST(CompressedJob, TheLinesAreAtMostEightyCharactersAndTheRatioIsCounted) {
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "(line " + std::to_string(i) + " of a long job) showline\r";
  for (const Compression kind : {Compression::lzw, Compression::flate}) {
    SCOPED_TRACE(compressionName(kind));
    Sent sent;
    CompressedJob job(kind, [&](std::string_view bytes) { sent.line += bytes; });
    job.write(text);
    job.finish();
    EXPECT_EQ(job.sourceBytes(), text.size());
    EXPECT_EQ(job.lineBytes(), sent.line.size());
    EXPECT_LT(job.lineBytes(), text.size() / 2);
    std::size_t start = header(kind).size();
    for (std::size_t end; (end = sent.line.find('\r', start)) != std::string::npos; start = end + 1) {
      ASSERT_LE(end - start, 80u);
    }
  }
}

// An open block hands on what it holds every few kilobytes of the job, so
// that the printer is not kept waiting for the compressor's buffers.
TEST(CompressedJob, ALongJobGoesOutAsItIsWrittenNotAllAtTheEnd) {
  std::string text;
  for (int i = 0; i < 4000; ++i) text += "(line " + std::to_string(i * 7919 % 10007) + " of a long job) showline\r";
  for (const Compression kind : {Compression::lzw, Compression::flate}) {
    SCOPED_TRACE(compressionName(kind));
    std::size_t sentBeforeHalf = 0;
    std::size_t sent = 0;
    CompressedJob job(kind, [&](std::string_view bytes) { sent += bytes.size(); });
    job.write(std::string_view(text).substr(0, text.size() / 2));
    sentBeforeHalf = sent;
    job.write(std::string_view(text).substr(text.size() / 2));
    job.finish();
    EXPECT_GT(sentBeforeHalf, sent * 2 / 5) << "of " << sent;
  }
}

// Ghostscript reads each block as a printer does: each block's data goes
// first, the end mark a moment later; the PostScript after each block must
// run. The pieces' lengths put the compressed data's end at every place of
// an ASCII85 group.
TEST(CompressedJob, GhostscriptRunsTheBlocksAndGoesOnAfterEach) {
  for (const Compression kind : {Compression::lzw, Compression::flate}) {
    SCOPED_TRACE(compressionName(kind));
    testing::TempDir dir;
    std::string script = "{ ";
    std::string expected;
    for (int block = 0; block < 10; ++block) {
      std::string job;
      for (int line = 0; line <= block * 3; ++line) {
        job += "(" + std::to_string(block) + "." + std::to_string(line * line) + " ) print\r";
        expected += std::to_string(block) + "." + std::to_string(line * line) + " ";
      }
      const std::string line = compress(kind, {job}).line;
      const std::size_t mark = line.rfind("~>");
      ASSERT_NE(mark, std::string::npos);
      const std::string name = "block" + std::to_string(block);
      dir.write(name + "a", line.substr(0, mark));
      dir.write(name + "b", line.substr(mark) + "(|after " + std::to_string(block) + "|) print flush\r");
      expected += "|after " + std::to_string(block) + "|";
      script += "cat " + name + "a; sleep 0.05; cat " + name + "b; ";
    }
    script += "}";
    std::string output;
    ASSERT_TRUE(testing::commandOutput("cd " + testing::shellQuoted(dir.path().string()) + " && " + script +
                                           " | gs -q -dNODISPLAY -dSAFER -dBATCH - 2>&1",
                                       output))
        << output;
    EXPECT_EQ(output, expected);
  }
}

}  // namespace
}  // namespace pagewerk
