/*
 * Builds a private directory tree with two configuration files, spawns cupsd on it and waits until
 * its port accepts a connection. The constructor keeps a fixed order: folders and permissions,
 * links to the helpers, the port, the files that name all of these, then the spawn. Client
 * commands run through a shell by way of runCommand(), and the environment they get decides which
 * server they reach. pid_ is -1 whenever there is no child left to wait for, which lets stop() be
 * called twice and from the destructor.
 */
#include "support/cupsd_process.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "support/file_text.hpp"
#include "support/tmux_screen.hpp"

extern char** environ;

namespace pagewerk::testing {
namespace {

namespace fs = std::filesystem;

// Where Debian's CUPS keeps its filters and helper programs.
const fs::path systemServerBin = "/usr/lib/cups";

}  // namespace

// Binding to port 0 makes the kernel choose a free port and getsockname() tells which; closing the
// probe leaves that port for the server to bind.
std::uint16_t freeLoopbackPort() {
  const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (probe < 0 || ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    if (probe >= 0) ::close(probe);
    throw std::runtime_error("no free loopback port");
  }
  ::close(probe);
  return ntohs(address.sin_port);
}

namespace {

// On loopback a connect is refused at once while nobody listens, so the constructor can poll with
// this.
bool accepts(std::uint16_t port) {
  const int caller = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  const bool connected = ::connect(caller, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(caller);
  return connected;
}

void writeFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// Run as root, cupsd runs its filters as the lp user, who must reach the
// spool below the test's directory and write its temporary files; the
// temporary folder is the one CUPS itself would make, root's and lp's.
void openToCupsUser(const fs::path& dir, const fs::path& temporary) {
  // Mode 755: the execute bit for others is what lets a different user pass through to the folders
  // below.
  fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                           fs::perms::others_exec);
  // An ordinary user's cupsd cannot switch to lp, so its filters keep that user's own rights and
  // need nothing more.
  if (::geteuid() != 0) return;
  const group* lp = ::getgrnam("lp");
  // 01770 gives root and the group full access and others none; the sticky bit keeps one user from
  // deleting another's files.
  if (lp == nullptr || ::chown(temporary.c_str(), 0, lp->gr_gid) != 0 || ::chmod(temporary.c_str(), 01770) != 0) {
    throw std::runtime_error("cannot give the cups temporary folder to the lp group");
  }
}

}  // namespace

CommandResult runCommand(const std::string& commandLine) {
  CommandResult result;
  // The braces make 2>&1 cover the whole line, so "a; b" yields the errors of both. The newline
  // ends the last command and keeps a trailing # comment from swallowing the closing brace.
  FILE* pipe = ::popen(("{ " + commandLine + "\n} 2>&1").c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) result.output.append(buffer, got);
  // pclose() waits for the shell, so the pipe is read to its end first; a command with much output
  // would otherwise meet a closed pipe.
  const int raw = ::pclose(pipe);
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return result;
}

fs::path installedBackendCopy(const fs::path& dir, const fs::path& builtBackend) {
  const fs::path folder = dir / "backend";
  fs::create_directories(folder);
  fs::copy_file(builtBackend, folder / "pagewerk", fs::copy_options::overwrite_existing);
  // CUPS runs a backend as root when group and others have no rights to it, so this mode decides
  // which user it runs as. It comes after the copy, which brings the built file's mode along.
  fs::permissions(folder / "pagewerk", fs::perms::owner_all);
  return folder;
}

CupsdProcess::CupsdProcess(const fs::path& dir, const fs::path& backendDir, std::vector<std::string> environment)
    : dir_(dir / "cups") {
  for (const char* folder : {"conf", "spool", "log", "state", "cache", "tmp", "serverbin", "client"}) {
    fs::create_directories(dir_ / folder);
  }
  // Needs the tmp folder made just above, since as root it changes that folder's group and mode.
  openToCupsUser(dir, dir_ / "tmp");
  fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
  for (const char* helpers : {"filter", "daemon", "cgi-bin", "notifier", "monitor", "driver"}) {
    if (fs::exists(systemServerBin / helpers)) fs::create_directory_symlink(systemServerBin / helpers, dir_ / "serverbin" / helpers);
  }
  // Creating a link fails when the name exists, so one dir serves one CupsdProcess. The target is
  // stored as written: a relative backendDir would be looked up from serverbin.
  fs::create_directory_symlink(backendDir, dir_ / "serverbin" / "backend");

  port_ = freeLoopbackPort();
  std::string settings;
  for (const std::string& setting : environment) {
    // Only the first equals sign splits, so "A=b=c" becomes "SetEnv A b=c".
    const auto equals = setting.find('=');
    settings += "SetEnv " + setting.substr(0, equals) + " " + setting.substr(equals + 1) + "\n";
  }
  const std::string root = dir_.string();
  writeFile(dir_ / "conf" / "cups-files.conf",
            "ServerRoot " + root + "/conf\n"
            "ServerBin " + root + "/serverbin\n"
            "DataDir /usr/share/cups\n"
            "RequestRoot " + root + "/spool\n"
            "StateDir " + root + "/state\n"
            "CacheDir " + root + "/cache\n"
            "TempDir " + root + "/tmp\n"
            "ErrorLog " + root + "/log/error_log\n"
            "AccessLog " + root + "/log/access_log\n"
            "PageLog " + root + "/log/page_log\n"
            "Printcap " + root + "/state/printcap\n"
            "FileDevice No\n" +
            settings);
  std::string conf = "Listen 127.0.0.1:" + std::to_string(port_) +
                     "\n"
                     "LogLevel debug\n"
                     "MaxLogSize 0\n"
                     "Browsing No\n"
                     "WebInterface No\n"
                     "DefaultAuthType None\n"
                     "DefaultShared Yes\n"
                     "<Location />\n  Order allow,deny\n  Allow from 127.0.0.1\n</Location>\n"
                     "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n";
  writeFile(dir_ / "conf" / "cupsd.conf", conf);

  const std::string out = (dir_ / "log" / "cupsd.out").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Actions run in the order added, so standard error joins the file just opened and early
  // complaints reach the exceptions below.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  // -f keeps cupsd in the foreground, so pid_ is the server itself and not a parent that exits at
  // once.
  std::vector<std::string> args = {"cupsd", "-f", "-c", root + "/conf/cupsd.conf", "-s", root + "/conf/cups-files.conf"};
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const int spawned = ::posix_spawnp(&pid_, "cupsd", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    pid_ = -1;
    throw std::runtime_error("cannot start cupsd");
  }
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!accepts(port_)) {
    int status = 0;
    // The child is reaped here, so pid_ must be cleared: its number may soon belong to another
    // process.
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      throw std::runtime_error("cupsd ended at start: " + fileText(out) + errorLog());
    }
    if (std::chrono::steady_clock::now() > giveUp) {
      // A constructor that throws gets no destructor call, so the child has to be ended here.
      stop();
      throw std::runtime_error("cupsd did not listen: " + fileText(out) + errorLog());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

CommandResult CupsdProcess::client(const std::string& commandLine) const {
  // env applies to the first command of the line only; in "lpstat | grep x" grep does not see the
  // settings.
  return runCommand("env CUPS_SERVER=" + server() + " CUPS_SERVERROOT=" + shellQuoted((dir_ / "client").string()) +
                    " " + commandLine);
}

CommandResult CupsdProcess::remoteClient(const std::string& commandLine) const {
  // -u also removes a CUPS_SERVER that the test process itself inherited.
  return runCommand("env -u CUPS_SERVER CUPS_SERVERROOT=" + shellQuoted((dir_ / "client").string()) + " " + commandLine);
}

std::string CupsdProcess::errorLog() const { return fileText(dir_ / "log" / "error_log"); }

void CupsdProcess::stop() {
  if (pid_ < 0) return;
  ::kill(pid_, SIGTERM);
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  int status = 0;
  // waitpid() has no time limit of its own, hence the polling. After ten seconds SIGKILL ends the
  // server, and the blocking wait then reaps it.
  while (::waitpid(pid_, &status, WNOHANG) != pid_) {
    if (std::chrono::steady_clock::now() > giveUp) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  pid_ = -1;
}

}  // namespace pagewerk::testing
