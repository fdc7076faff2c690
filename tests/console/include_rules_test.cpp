// Which folder may include which. The console's concern folders stay apart
// so that a reader can take one in without the others: the screen is pure
// data, the terminal draws it and decodes keys, and files/ reaches the
// terminal and the answers only through the session header, which every
// operation takes. And no layer reaches up into one built on it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace pagewerk {
namespace {

struct IncludeRule {
  std::string folder;                    // below src/, with every folder in it
  std::vector<std::string> notIncluded;  // include paths that may not start so
};

const IncludeRule includeRules[] = {
    {"console/files", {"console/terminal/", "console/answers/"}},
    {"console/screen", {"console/files/", "console/terminal/", "console/answers/"}},
    {"console/terminal", {"console/files/", "console/answers/"}},
    {"console", {"pages/", "printer/", "shell/"}},
    {"pages", {"printer/", "shell/"}},
    {"printer", {"shell/"}},
};

std::vector<std::string> includesOf(const std::filesystem::path& file) {
  static const std::regex include(R"(^\s*#\s*include\s*"([^"]+)\")");
  std::vector<std::string> found;
  std::ifstream in(file);
  std::smatch match;
  for (std::string line; std::getline(in, line);) {
    if (std::regex_search(line, match, include)) found.push_back(match[1]);
  }
  return found;
}

TEST(IncludeRules, NoFolderIncludesWhatItMayNot) {
  const std::filesystem::path src = std::filesystem::path(PAGEWERK_SOURCE_DIR) / "src";
  for (const IncludeRule& rule : includeRules) {
    SCOPED_TRACE(rule.folder);
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(src / rule.folder)) {
      const auto extension = entry.path().extension();
      if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".hpp")) continue;
      ++files;
      for (const std::string& included : includesOf(entry.path())) {
        for (const std::string& forbidden : rule.notIncluded) {
          EXPECT_NE(included.rfind(forbidden, 0), 0u)
              << entry.path().lexically_relative(src).string() << " includes " << included;
        }
      }
    }
    EXPECT_GT(files, 0) << "no sources in src/" << rule.folder;
  }
}

}  // namespace
}  // namespace pagewerk
