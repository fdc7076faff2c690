// The bash completion that `make install` puts in place, run in a real bash
// as bash-completion would call it: what it offers after each word, and that
// its options per command are those the command's --help lists.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/file_text.hpp"
#include "support/pdf_reading.hpp"
#include "support/test_session.hpp"
#include "support/tmux_screen.hpp"

namespace pagewerk::testing {
namespace {

// What the completion offers for the words, the last one being completed.
std::set<std::string> offered(const TempDir& dir, const std::vector<std::string>& words) {
  std::string array;
  for (const std::string& word : words) array += shellQuoted(word) + " ";
  const std::string script = "source " + shellQuoted(std::string(PAGEWERK_SOURCE_DIR) + "/completion/pagewerk.bash") +
                             "; COMP_WORDS=(" + array + "); COMP_CWORD=" + std::to_string(words.size() - 1) +
                             "; _pagewerk; printf '%s\\n' \"${COMPREPLY[@]}\"";
  std::string output;
  EXPECT_TRUE(commandOutput("cd " + shellQuoted(dir.path().string()) + " && bash -c " + shellQuoted(script), output));
  std::set<std::string> lines;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) lines.insert(line);
  }
  return lines;
}

TEST(BashCompletion, OffersWhatFitsTheWordBefore) {
  struct Case {
    std::vector<std::string> words;
    std::set<std::string> expected;
  };
  const Case cases[] = {
      {{"pagewerk", ""}, {"convert", "print", "send", "reset", "status", "--help", "--version"}},
      {{"pagewerk", "s"}, {"send", "status"}},
      {{"pagewerk", "send", "--"}, {"--pdf", "--port", "--wait", "--help"}},
      {{"pagewerk", "convert", "-s", ""}, {"1", "2", "3", "4", "5", "6"}},
      {{"pagewerk", "print", "--encoding", "c"}, {"cp437", "cp1252"}},
      {{"pagewerk", "send", "--pdf", "l"}, {"level2", "level1"}},
      {{"pagewerk", "print", "--wait", ""}, {}},
      {{"pagewerk", "convert", "no"}, {"notes.txt"}},
      {{"pagewerk", "convert", "-o", "no"}, {"notes.txt"}},
      {{"pagewerk", "reset", ""}, {}},
      {{"pagewerk", "frob", ""}, {}},
  };
  const TempDir dir;
  dir.write("notes.txt", "x");
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.words));
    EXPECT_EQ(offered(dir, c.words), c.expected);
  }
}

// The options as `pagewerk COMMAND --help` lists them: each option line
// begins with them ("  -s, --style N ...").
std::set<std::string> helpOptions(const std::string& command) {
  std::string help;
  EXPECT_TRUE(commandOutput(shellQuoted(PAGEWERK_BINARY) + " " + command + " --help", help));
  std::set<std::string> options;
  std::istringstream in(help);
  for (std::string line; std::getline(in, line);) {
    const std::size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos || start == 0 || line[start] != '-') continue;
    std::istringstream words(line.substr(start));
    for (std::string word; words >> word && word.starts_with('-');) {
      if (word.ends_with(',')) word.pop_back();
      options.insert(word);
      if (!line.substr(start).starts_with(word + ",")) break;
    }
  }
  return options;
}

TEST(BashCompletion, EachCommandsOptionsAreThoseOfItsHelp) {
  const TempDir dir;
  for (const char* command : {"convert", "print", "send", "reset", "status"}) {
    SCOPED_TRACE(command);
    const std::set<std::string> listed = helpOptions(command);
    EXPECT_GE(listed.size(), 3u);
    EXPECT_EQ(offered(dir, {"pagewerk", command, "-"}), listed);
  }
}

}  // namespace
}  // namespace pagewerk::testing
