#pragma once
// The text of a job's progress line: what is sent, how much the line has
// taken of how much, and how long the rest will take at the rate the line
// has really been taking bytes.

#include <cstdint>
#include <optional>
#include <string>

namespace pagewerk {

struct ProgressFigures {
  std::string name;                    // the file, or "standard input"
  std::uint64_t taken = 0;             // bytes of the body the line has taken
  std::optional<std::uint64_t> total;  // the body's bytes, when known
  double seconds = 0;                  // since the body began
};

// "notes.txt: 12.0 KiB of 48.0 KiB (25%), 0:36 left", or without a total
// "standard input: 12.0 KiB sent, 960 bytes/s".
std::string progressText(const ProgressFigures& figures);

// 960 -> "960 bytes", 12288 -> "12.0 KiB", 5 MiB -> "5.0 MiB".
std::string byteCount(std::uint64_t bytes);

}  // namespace pagewerk
