/*
 * Runs a command in a private tmux server and reads its screen back as text. Each action and each
 * question is a separate run of the tmux client, which finds the server by its socket name; the
 * waiting methods repeat such questions until the answer fits or time runs out. The command's exit
 * status does not come through tmux but through a file in the scratch directory, written by the
 * shell line that start() builds.
 */
#include "support/tmux_screen.hpp"

#include <cstdio>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace pagewerk::testing {

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

constexpr milliseconds pollInterval{20};

// The tmux client must not think it is nested inside the user's own tmux.
std::vector<char*> environmentWithoutTmux() {
  // The entries are not copied: they point into environ, which must not change before the spawn.
  std::vector<char*> result;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (std::strncmp(*entry, "TMUX=", 5) != 0) result.push_back(*entry);
  }
  result.push_back(nullptr);
  return result;
}

// Runs a program and returns what it wrote on standard output.
std::string runCapturing(const std::vector<std::string>& argv) {
  // The child's end of the pipe becomes its standard output; the other descriptors are closed in
  // it, so that the output ends when the child does.
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) throw std::runtime_error("tmux_screen: pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  auto env = environmentWithoutTmux();
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, args[0], &actions, nullptr, args.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  // Without this the parent would hold a write end itself, and the read below would never see the
  // end of the output.
  close(pipeEnds[1]);
  std::string output;
  if (spawned == 0) {
    char buffer[4096];
    ssize_t got;
    while ((got = read(pipeEnds[0], buffer, sizeof buffer)) > 0) output.append(buffer, static_cast<std::size_t>(got));
    int status = 0;
    // Reaps the child but drops its status: a tmux command that fails shows only as missing
    // output, not as an exception.
    waitpid(child, &status, 0);
  }
  close(pipeEnds[0]);
  if (spawned != 0) throw std::runtime_error("tmux_screen: cannot run " + argv[0]);
  return output;
}

// Process id, object address and time together keep apart the servers of tests that run side by
// side and of objects that follow each other at one address.
std::string uniqueSocketName(const void* owner) {
  std::ostringstream name;
  name << "pagewerk-test-" << getpid() << '-' << owner << '-'
       << steady_clock::now().time_since_epoch().count();
  return name.str();
}

std::filesystem::path makeScratchDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "pagewerk-tmux-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("tmux_screen: mkdtemp failed");
  return pattern;
}

// Asks at least once, even with a timeout of 0. The time is looked at only between questions, so a
// slow one can overrun it.
template <typename Done>
bool pollUntil(milliseconds timeout, Done done) {
  const auto deadline = steady_clock::now() + timeout;
  for (;;) {
    if (done()) return true;
    if (steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(pollInterval);
  }
}

}  // namespace

// Inside single quotes the shell takes everything literally except the quote itself, so that one
// is written as: close, escaped quote, open again. it's becomes 'it'\''s'.
std::string shellQuoted(std::string_view text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted += c;
  }
  quoted += '\'';
  return quoted;
}

TmuxScreen::TmuxScreen(int columns, int rows)
    : socketName_(uniqueSocketName(this)), scratch_(makeScratchDirectory()),
      statusFile_(scratch_ / "status"), rows_(rows) {
  // An own configuration file instead of the user's, read before the first pane starts.
  std::ofstream config(scratch_ / "tmux.conf");
  // With no escape time a lone Escape is passed on at once rather than held back as the possible
  // start of a key sequence. The status line is off because it would take a row from the command's
  // screen.
  config << "set -s escape-time 0\n"
            "set -g status off\n"
            "set -g default-terminal tmux-256color\n"
            "set -g default-shell /bin/sh\n"
;
  config.close();
  // The first pane is only a placeholder that start() replaces.
  tmux({"-f", (scratch_ / "tmux.conf").string(), "new-session", "-d", "-x", std::to_string(columns), "-y",
        std::to_string(rows), "-s", "test", "sleep 100000"});
  // Set only after the client could be run; otherwise there is no server to kill.
  serverStarted_ = true;
  // Asked while the server runs, since nothing can answer after kill-server.
  socketPath_ = query("#{socket_path}");
}

TmuxScreen::~TmuxScreen() {
  if (serverStarted_) {
    try {
      // An exception must not leave a destructor, so a client that cannot be run is ignored here
      // and the files are still removed.
      tmux({"kill-server"});
    } catch (...) {
    }
  }
  // The server leaves its socket file behind.
  if (!socketPath_.empty()) unlink(socketPath_.c_str());
  std::error_code ignored;
  std::filesystem::remove_all(scratch_, ignored);
}

std::string TmuxScreen::tmux(const std::vector<std::string>& arguments) const {
  // The -L name picks this object's server, so the user's own sessions are not touched; -u makes
  // the client use UTF-8.
  std::vector<std::string> argv = {"tmux", "-u", "-L", socketName_};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return runCapturing(argv);
}

void TmuxScreen::start(const std::string& commandLine, const Environment& environment,
                       const std::filesystem::path& directory) {
  // The wrapper outlives a Ctrl-C sent to the command, so the status is still recorded.
  std::string line = "trap : INT; env";
  // Name and value are quoted as one word, so blanks and quotes in a value reach env unchanged.
  for (const auto& [name, value] : environment) line += " " + shellQuoted(name + "=" + value);
  line += " sh -c " + shellQuoted(commandLine);
  // The status is written under another name and then renamed within the same directory, so
  // statusFile_ appears with its content complete and exited() cannot see it half written.
  const std::string pending = (scratch_ / "status.pending").string();
  line += "; echo $? > " + shellQuoted(pending) + " && mv " + shellQuoted(pending) + " " +
          shellQuoted(statusFile_.string());
  // The pane stays alive afterwards, so its last screen can be read as it was
  // (a dead pane gets a notice that scrolls it).
  line += "; exec sleep 1000000";
  // A status left by an earlier start() would make the new command look finished.
  std::filesystem::remove(statusFile_);
  const auto where = directory.empty() ? std::filesystem::current_path() : directory;
  // -k ends what still runs in the pane, be it the placeholder, the last command or its closing
  // sleep.
  tmux({"respawn-pane", "-k", "-t", "test", "-c", where.string(), line});
}

// -l sends the text as it is: "Enter" arrives as five letters, while press() would send the key.
void TmuxScreen::type(std::string_view text) { tmux({"send-keys", "-t", "test", "-l", std::string(text)}); }

void TmuxScreen::press(std::string_view keyName) { tmux({"send-keys", "-t", "test", std::string(keyName)}); }

// One client run carries all the keys, so they follow each other without the delay of a new
// process for each.
void TmuxScreen::pressAll(const std::vector<std::string>& keyNames) {
  std::vector<std::string> arguments = {"send-keys", "-t", "test"};
  arguments.insert(arguments.end(), keyNames.begin(), keyNames.end());
  tmux(arguments);
}

// Each byte becomes a two-digit hexadecimal argument, 27 as "1b", so control bytes and zeros can
// be sent, which a plain argument could not carry.
void TmuxScreen::sendBytes(std::string_view bytes) {
  std::vector<std::string> arguments = {"send-keys", "-t", "test", "-H"};
  for (unsigned char byte : bytes) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", byte);
    arguments.emplace_back(hex);
  }
  tmux(arguments);
}

void TmuxScreen::resize(int columns, int rows) {
  // rows() cuts and fills to this number, so it must follow the window.
  rows_ = rows;
  tmux({"resize-window", "-t", "test", "-x", std::to_string(columns), "-y", std::to_string(rows)});
}

std::vector<std::string> TmuxScreen::rows() const {
  std::vector<std::string> result;
  std::istringstream lines(tmux({"capture-pane", "-p", "-t", "test"}));
  std::string line;
  while (static_cast<int>(result.size()) < rows_ && std::getline(lines, line)) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    result.push_back(line);
  }
  // Fills up with empty rows when tmux gave fewer, so the result has rows_ entries even if the
  // capture failed.
  result.resize(static_cast<std::size_t>(rows_));
  return result;
}

std::string TmuxScreen::row(int number) const {
  auto all = rows();
  // A number off the screen gives an empty row, the same as a blank one.
  if (number < 1 || number > static_cast<int>(all.size())) return {};
  return all[static_cast<std::size_t>(number - 1)];
}

std::string TmuxScreen::text() const {
  std::string joined;
  // Every row ends with a line end, so a search for text that wraps onto the next row fails unless
  // it contains that line end.
  for (const auto& line : rows()) joined += line + "\n";
  return joined;
}

std::string TmuxScreen::query(std::string_view format) const {
  std::string answer = tmux({"display-message", "-p", "-t", "test", std::string(format)});
  while (!answer.empty() && answer.back() == '\n') answer.pop_back();
  return answer;
}

std::pair<int, int> TmuxScreen::cursor() const {
  std::istringstream in(query("#{cursor_y} #{cursor_x}"));
  int row = -1;
  int column = -1;
  in >> row >> column;
  // tmux counts from 0 and the result from 1: "4 9" gives row 5, column 10. No answer leaves both
  // at -1 and gives 0, 0, which is no place on the screen.
  return {row + 1, column + 1};
}

bool TmuxScreen::waitFor(std::string_view text, milliseconds timeout) const {
  return pollUntil(timeout, [&] { return this->text().find(text) != std::string::npos; });
}

// Also true at once when the text has not appeared yet, so wait for it to appear first.
bool TmuxScreen::waitForGone(std::string_view text, milliseconds timeout) const {
  return pollUntil(timeout, [&] { return this->text().find(text) == std::string::npos; });
}

bool TmuxScreen::waitForQuery(std::string_view format, std::string_view value, milliseconds timeout) const {
  return pollUntil(timeout, [&] { return query(format) == value; });
}

bool TmuxScreen::exited() const { return std::filesystem::exists(statusFile_); }

std::optional<int> TmuxScreen::waitForExit(milliseconds timeout) const {
  // No value means that the command was still running at the timeout, which differs from any
  // status it could return.
  if (!pollUntil(timeout, [&] { return exited(); })) return std::nullopt;
  std::ifstream in(statusFile_);
  int status = -1;
  in >> status;
  return status;
}

}  // namespace pagewerk::testing
