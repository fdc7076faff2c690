#pragma once
// The kind of ending (break key, end of input, signal, failure) that an action
// throws; a test failure when it throws none.

#include <gtest/gtest.h>

#include <functional>

#include "console/failure.hpp"

namespace pagewerk::testing {

inline Failure::Kind endingOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Failure& ending) {
    return ending.kind();
  }
  ADD_FAILURE() << "no ending thrown";
  return Failure::Kind::failure;
}

}  // namespace pagewerk::testing
