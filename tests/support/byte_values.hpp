#pragma once
// A byte string written as its values, for streams full of control bytes
// and 255: bytes({255, 251, 0}).

#include <initializer_list>
#include <string>

namespace pagewerk::testing {

inline std::string bytes(std::initializer_list<int> values) {
  std::string out;
  for (int value : values) out += static_cast<char>(value);
  return out;
}

}  // namespace pagewerk::testing
