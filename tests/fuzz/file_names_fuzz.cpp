// The name rules over random names: never a crash, and a name they accept
// becomes a full path in upper case of at most 129 characters, made of 8.3
// components with no "." or ".." left, that the rules turn into itself again.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "console/failure.hpp"
#include "console/files/file_names.hpp"

namespace {

using namespace pagewerk;

void check(bool condition) {
  if (!condition) std::abort();
}

void checkComponent(const std::string& component) {
  check(!component.empty() && component != "." && component != "..");
  const auto dot = component.find('.');
  check(dot != 0);
  check(component.find('.', dot == std::string::npos ? dot : dot + 1) == std::string::npos);
  const std::size_t namePart = dot == std::string::npos ? component.size() : dot;
  check(namePart <= 8);
  if (dot != std::string::npos) check(component.size() - dot - 1 >= 1 && component.size() - dot - 1 <= 3);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  DriveDirectories drives;
  drives.currentDrive = 'C';
  drives.currentDirectory['C'] = {};
  drives.currentDirectory['D'] = {"DOCS", "SUB.DIR"};
  const std::string name(reinterpret_cast<const char*>(data), size);
  FileName parsed;
  try {
    parsed = parseFileName(name, drives);
  } catch (const Failure& failed) {
    check(failed.number() == failure::badFileName || failed.number() == failure::deviceUnavailable);
    return 0;
  }
  const std::string fullPath = parsed.fullPath();
  check(fullPath.size() <= maxFullPathLength);
  for (char c : fullPath) check(!(c >= 'a' && c <= 'z'));
  for (const std::string& component : parsed.components) checkComponent(component);
  try {
    check(parseFileName(fullPath, drives).fullPath() == fullPath);
  } catch (const Failure&) {
    check(false);
  }
  return 0;
}
