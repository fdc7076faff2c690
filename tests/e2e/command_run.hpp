#pragma once
// The real binary run as a command from the shell: a bash line in a
// directory of the test's own, with "$PAGEWERK" the program and pipefail
// set, so that a pipeline's status is the program's when the rest
// succeeds; standard output and error are whatever the line makes of them.
// A hang shows as the time-out's status (124), not as a stuck test.

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/file_text.hpp"
#include "support/tmux_screen.hpp"

namespace pagewerk::testing {

struct CommandRun {
  int status = -1;
  std::chrono::milliseconds took{0};
};

inline CommandRun runInShell(const std::filesystem::path& dir, const std::string& line, int timeoutSeconds = 60) {
  const std::string command = "cd " + shellQuoted(dir.string()) + " && PAGEWERK=" + shellQuoted(PAGEWERK_BINARY) +
                              " LC_ALL=C.UTF-8 timeout " + std::to_string(timeoutSeconds) + " bash -c " +
                              shellQuoted("set -o pipefail; " + line + "; echo $? > status");
  const auto started = std::chrono::steady_clock::now();
  std::system(command.c_str());
  CommandRun run;
  run.took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
  const std::string status = fileText(dir / "status");
  run.status = status.empty() ? -1 : std::stoi(status);
  return run;
}

}  // namespace pagewerk::testing
