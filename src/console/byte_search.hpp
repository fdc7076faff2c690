#pragma once
// The search for the first of a few byte values in a run of bytes. Reading a
// text file and preparing its lines both look at every byte of every file, so
// this looks at sixteen bytes at a time where the processor allows it.

#include <array>
#include <cstddef>

namespace pagewerk {

// Up to four byte values; repeat one to look for fewer.
using SoughtBytes = std::array<char, 4>;

// The first byte in [from, end) that is one of sought, or end.
const char* findFirstOf(const char* from, const char* end, const SoughtBytes& sought);

}  // namespace pagewerk
