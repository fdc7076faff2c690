#pragma once
// The failure number that an action raises, or 0 when it raises none.

#include <cstdint>

#include "console/failure.hpp"

namespace pagewerk::testing {

template <class Action>
std::int16_t failureOf(Action&& action) {
  try {
    action();
  } catch (const Failure& failed) {
    return failed.number();
  }
  return 0;
}

}  // namespace pagewerk::testing
