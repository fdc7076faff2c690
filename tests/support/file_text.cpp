/*
 * Streams the file's buffer whole into a string, in binary mode so that no byte is translated.
 */
#include "support/file_text.hpp"

#include <fstream>
#include <sstream>

namespace pagewerk::testing {

std::string fileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

}  // namespace pagewerk::testing
