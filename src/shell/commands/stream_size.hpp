#pragma once
// How many bytes the page stream of a text file puts on the printer line,
// known before it is sent: the stream written once into nothing but a
// count. It reads the file a second time, which costs a fraction of a
// second where the line takes minutes, and lets the progress line give a
// percentage and the time left.

#include <cstdint>
#include <optional>
#include <string>

#include "pages/print_style.hpp"

namespace pagewerk {

class Session;
struct CommandInput;

// Nothing for an input that cannot be read twice (standard input, a pipe),
// or whose file has been replaced since it was opened.
std::optional<std::uint64_t> printedStreamSize(Session& session, const CommandInput& input, const PrintStyle& style);

}  // namespace pagewerk
