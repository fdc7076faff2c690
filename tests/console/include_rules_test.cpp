// Which folder may include which. The console's concern folders stay apart
// so that a reader can take one in without the others: the screen is pure
// data, the terminal draws it and decodes keys, and files/ reaches the
// terminal and the answers only through the session header, which every
// operation takes. And no layer reaches up into one built on it.
//
// The printer layer is cut the same way: the ports move bytes and know of the
// console only the clock, the failure type, the file descriptor and the
// crash-signal list; the printer line builds on the ports and knows nothing
// of the operations.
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

// A folder closed to everything but a few paths: each quoted include that
// starts with `scope` must start with one of `allowed`.
struct ClosedRule {
  std::string folder;
  std::string scope;
  std::vector<std::string> allowed;
};

const ClosedRule closedRules[] = {
    {"printer/ports",
     "",
     {"printer/ports/", "console/clock.hpp", "console/crash_signals.hpp", "console/failure.hpp",
      "console/file_descriptor.hpp"}},
    {"printer/line", "printer/", {"printer/ports/", "printer/line/"}},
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

bool startsWith(const std::string& text, const std::string& prefix) {
  return text.rfind(prefix, 0) == 0;
}

// Every source file below src/folder, with the quoted includes it holds.
std::vector<std::pair<std::string, std::vector<std::string>>> sourcesBelow(const std::string& folder) {
  const std::filesystem::path src = std::filesystem::path(PAGEWERK_SOURCE_DIR) / "src";
  std::vector<std::pair<std::string, std::vector<std::string>>> sources;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(src / folder)) {
    const auto extension = entry.path().extension();
    if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".hpp")) continue;
    sources.emplace_back(entry.path().lexically_relative(src).string(), includesOf(entry.path()));
  }
  return sources;
}

TEST(IncludeRules, NoFolderIncludesWhatItMayNot) {
  for (const IncludeRule& rule : includeRules) {
    SCOPED_TRACE(rule.folder);
    const auto sources = sourcesBelow(rule.folder);
    for (const auto& [file, includes] : sources) {
      for (const std::string& included : includes) {
        for (const std::string& forbidden : rule.notIncluded) {
          EXPECT_FALSE(startsWith(included, forbidden)) << file << " includes " << included;
        }
      }
    }
    EXPECT_FALSE(sources.empty()) << "no sources in src/" << rule.folder;
  }
}

TEST(IncludeRules, ClosedFoldersIncludeOnlyWhatTheyMay) {
  for (const ClosedRule& rule : closedRules) {
    SCOPED_TRACE(rule.folder);
    const auto sources = sourcesBelow(rule.folder);
    for (const auto& [file, includes] : sources) {
      for (const std::string& included : includes) {
        if (!startsWith(included, rule.scope)) continue;
        bool allowed = false;
        for (const std::string& prefix : rule.allowed) allowed = allowed || startsWith(included, prefix);
        EXPECT_TRUE(allowed) << file << " includes " << included;
      }
    }
    EXPECT_FALSE(sources.empty()) << "no sources in src/" << rule.folder;
  }
}

}  // namespace
}  // namespace pagewerk
