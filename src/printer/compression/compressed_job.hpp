#pragma once
// A job's PostScript as the printer decodes it while it arrives: each run
// of the job's bytes goes as one block,
//
//   currentfile /ASCII85Decode filter /LZWDecode filter cvx exec
//   ...ASCII85 lines of the compressed run...~>
//
// (or /FlateDecode). The serial channel's control codes in the job (3, 4,
// 17, 19, 20: a byte 4 that ends a job, a status request) are not part of
// any block: the block before them ends, and they go as themselves, so that
// the printer acts on them exactly as on the uncompressed job. A run of
// nothing but blanks between them goes as it is too, since a block would
// cost more than the blanks.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "printer/compression/ascii85_lines.hpp"
#include "printer/compression/byte_compressor.hpp"

namespace pagewerk {

// True for the bytes a serial PostScript printer takes as commands.
bool isLineControlCode(char byte);

class CompressedJob {
 public:
  // send gets the bytes for the line, in order, as they are ready.
  CompressedJob(Compression kind, std::function<void(std::string_view)> send);
  ~CompressedJob();
  CompressedJob(const CompressedJob&) = delete;
  CompressedJob& operator=(const CompressedJob&) = delete;

  // The job's next bytes.
  void write(std::string_view bytes);
  // Ends the open block, if any: everything written is on its way.
  void finish();

  Compression kind() const { return kind_; }
  std::uint64_t sourceBytes() const { return sourceBytes_; }
  std::uint64_t lineBytes() const { return lineBytes_; }

 private:
  void writeRun(std::string_view run);
  void openBlock();
  void send(std::string_view bytes);
  // The block's compressed bytes so far, through ASCII85, to the line.
  void pass(std::string& compressed);

  Compression kind_;
  std::function<void(std::string_view)> send_;
  std::unique_ptr<ByteCompressor> compressor_;  // the open block's; null between blocks
  Ascii85Lines text_;
  std::string blanks_;  // blanks not yet known to open a block
  std::uint64_t sinceFlush_ = 0;
  std::uint64_t sourceBytes_ = 0;
  std::uint64_t lineBytes_ = 0;
  std::string compressed_;
  std::string encoded_;
};

}  // namespace pagewerk
