/*
 * Starts a program as a child with its standard output on a pipe and takes the first line it
 * prints as the path. The constructor builds the argument and environment arrays, spawns the
 * child, then blocks in firstLine until a newline, end of file or the deadline. From there the
 * process id carries the state: stop and signal act only while it is not negative.
 */
#include "support/virtual_printer_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <string_view>

extern char** environ;

namespace pagewerk::testing {
namespace {

// An entry without '=' counts as a name in full, since substr then takes the whole string.
std::string_view nameOf(std::string_view setting) { return setting.substr(0, setting.find('=')); }

// The test's environment with the given settings in place of its own.
std::vector<char*> environmentWith(std::vector<std::string>& settings) {
  // The pointers lead into `settings` and `environ`, so both must stay unchanged until the spawn.
  std::vector<char*> envp;
  for (auto& setting : settings) envp.push_back(setting.data());
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const bool replaced = std::any_of(settings.begin(), settings.end(),
                                      [&](const std::string& setting) { return nameOf(*entry) == nameOf(setting); });
    if (!replaced) envp.push_back(*entry);
  }
  envp.push_back(nullptr);
  return envp;
}

// Its first line, or what came of it when the time is up. A loaded machine
// (the whole suite runs in parallel, twice) can take seconds to start it.
std::string firstLine(int from) {
  std::string line;
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (char c; std::chrono::steady_clock::now() < giveUp;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(giveUp - std::chrono::steady_clock::now());
    pollfd watched{from, POLLIN, 0};
    // The floor of 1 matters: a remainder under a millisecond truncates to 0, and a negative one
    // would make poll wait without limit.
    if (::poll(&watched, 1, static_cast<int>(std::max<long>(left.count(), 1))) <= 0) break;
    if (::read(from, &c, 1) != 1 || c == '\n') break;
    line += c;
  }
  return line;
}

}  // namespace

VirtualPrinterProcess::VirtualPrinterProcess(const std::string& binary, std::vector<std::string> options,
                                             std::vector<std::string> environment,
                                             const std::filesystem::path& errorLog) {
  std::vector<std::string> args = {binary};
  args.insert(args.end(), options.begin(), options.end());
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const std::vector<char*> envp = environmentWith(environment);

  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  if (!errorLog.empty()) {
    posix_spawn_file_actions_addopen(&actions, 2, errorLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  const int spawned = ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (spawned != 0) {
    ::close(out[0]);
    pid_ = -1;
    throw std::runtime_error("cannot start the virtual printer");
  }
  // Our write end is closed by now, so a child that dies without a word ends the read at once
  // instead of using up the 20 seconds.
  path_ = firstLine(out[0]);
  ::close(out[0]);
  if (path_.empty()) {
    // The destructor does not run when a constructor throws, so the child has to be ended here.
    stop();
    throw std::runtime_error("the virtual printer did not start");
  }
}

void VirtualPrinterProcess::stop() {
  if (pid_ < 0) return;
  ::kill(pid_, SIGTERM);
  int status = 0;
  ::waitpid(pid_, &status, 0);
  // Once reaped, the id may go to another process; -1 keeps a second stop from signalling that
  // one.
  pid_ = -1;
}

void VirtualPrinterProcess::signal(int number) const {
  if (pid_ >= 0) ::kill(pid_, number);
}

}  // namespace pagewerk::testing
