#pragma once
// The real binary run through the shell with its standard input and output
// redirected: scripted keys in, the screen's characters as a transcript.

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/file_text.hpp"
#include "support/tmux_screen.hpp"

namespace pagewerk::testing {

struct ScriptedRun {
  int status = -1;
  std::string transcript;
};

// The shell command that runs the program in dir (drive C) with com1 as its
// first serial port: `before` runs first (a limit, say), `redirections` give
// its standard input and output, its standard error goes to dir/errors. A
// hang shows as the time-out's status, not as a stuck test.
inline std::string scriptedCommand(const std::filesystem::path& dir, const std::filesystem::path& com1,
                                   const std::string& before, const std::string& redirections, int timeoutSeconds) {
  return "cd " + shellQuoted(dir.string()) + " && " + before + "LC_ALL=C.UTF-8 PAGEWERK_COM1=" +
         shellQuoted(com1.string()) + " exec timeout " + std::to_string(timeoutSeconds) + " " +
         shellQuoted(PAGEWERK_BINARY) + " " + redirections + " 2> errors";
}

// The bytes of keys as its keyboard (left in dir/keys), its screen's
// characters collected.
inline ScriptedRun runScripted(const std::filesystem::path& dir, const std::string& keys,
                               const std::filesystem::path& com1, int timeoutSeconds = 40) {
  std::ofstream(dir / "keys", std::ios::binary) << keys;
  ScriptedRun run;
  const int raw = std::system(scriptedCommand(dir, com1, "", "< keys > transcript", timeoutSeconds).c_str());
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.transcript = fileText(dir / "transcript");
  return run;
}

}  // namespace pagewerk::testing
