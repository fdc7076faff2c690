#pragma once
// A whole file's bytes, for tests that compare what a program wrote.

#include <filesystem>
#include <string>

namespace pagewerk::testing {

// Empty when the file cannot be read (not there yet, or gone).
std::string fileText(const std::filesystem::path& path);

}  // namespace pagewerk::testing
