#pragma once
// A real cupsd of the test's own: its configuration, spool, logs, state,
// cache and temporary files all below the test's directory, listening on a
// free loopback port and nowhere else (no local socket, no browsing, no
// printcap of the system's). Its ServerBin holds links to the system's
// filters and CUPS's helper programs, and of the backends only pagewerk's,
// so that no other backend looks at this machine's ports. Stopped again when
// the object goes.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace pagewerk::testing {

struct CommandResult {
  int status = -1;     // the exit status; -1 when the command did not end by itself
  std::string output;  // standard output and standard error together
};

// A loopback port nothing listens on at the moment of asking.
std::uint16_t freeLoopbackPort();

// Runs a shell command line and gathers what it says.
CommandResult runCommand(const std::string& commandLine);

class CupsdProcess {
 public:
  // backendDir: the folder whose pagewerk backend the server runs (a copy
  // of the built one with its installed mode, or a staged install's).
  // environment: NAME=value settings cupsd hands its backends (SetEnv in
  // cups-files.conf).
  CupsdProcess(const std::filesystem::path& dir, const std::filesystem::path& backendDir,
               std::vector<std::string> environment = {});
  ~CupsdProcess() { stop(); }
  CupsdProcess(const CupsdProcess&) = delete;
  CupsdProcess& operator=(const CupsdProcess&) = delete;

  // "127.0.0.1:PORT".
  std::string server() const { return "127.0.0.1:" + std::to_string(port_); }
  // A CUPS command (lpadmin, lp, lpstat, lpinfo, cancel, ...) as a user of
  // this server runs it: CUPS_SERVER names it, and no client.conf of the
  // system's is read.
  CommandResult client(const std::string& commandLine) const;
  // The same command from a machine that knows nothing of the server but
  // the address it is given (`lp -h HOST:PORT`): no CUPS_SERVER at all.
  CommandResult remoteClient(const std::string& commandLine) const;
  std::string errorLog() const;
  void stop();

 private:
  std::filesystem::path dir_;
  pid_t pid_ = -1;
  std::uint16_t port_ = 0;
};

// Copies the built backend into dir/backend as CUPS would find it
// installed: named pagewerk, and only its owner may run it. Returns the folder.
std::filesystem::path installedBackendCopy(const std::filesystem::path& dir, const std::filesystem::path& builtBackend);

}  // namespace pagewerk::testing
