// virtual-printer: a PostScript printer on a pseudo-terminal, for tests and
// for trying pagewerk without hardware. Prints the terminal's path; point
// PAGEWERK_COM1 at it (or at the --link path). With --listen it is a
// printer's raw TCP port instead (PAGEWERK_COM1=socket://HOST:PORT).

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "line_pacer.hpp"
#include "options.hpp"
#include "printer.hpp"
#include "pseudo_terminal.hpp"
#include "tcp_listener.hpp"

namespace virtual_printer {
namespace {

volatile sig_atomic_t stopRequested = 0;
void requestStop(int) { stopRequested = 1; }

void installSignals() {
  struct sigaction stop {};
  stop.sa_handler = requestStop;
  sigemptyset(&stop.sa_mask);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &stop, nullptr);
  // A job whose Ghostscript has already ended must not take us with it.
  ::signal(SIGPIPE, SIG_IGN);
}

// A directory of the run's own, removed on the way out: it holds the job
// prologue, and it is the TMPDIR of every job's Ghostscript, whose PDF writer
// keeps temporary files there that it cannot tidy up when a job abandoned by
// byte 3 (or left running when we stop) is killed.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/virtual-printer-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a scratch directory");
    path_ = pattern;
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  std::string write(const std::string& name, const std::string& contents) const {
    const std::string path = path_ + "/" + name;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("cannot create " + path);
    const bool written = ::write(fd, contents.data(), contents.size()) == static_cast<ssize_t>(contents.size());
    ::close(fd);
    if (!written) throw std::runtime_error("cannot write " + path);
    return path;
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Writes as much of bytes as the line takes now, at most `most`.
long sendSome(int fd, std::string& bytes, long most) {
  if (bytes.empty() || most <= 0) return 0;
  const ssize_t sent = ::write(fd, bytes.data(), std::min<std::size_t>(bytes.size(), static_cast<std::size_t>(most)));
  if (sent <= 0) return 0;
  bytes.erase(0, static_cast<std::size_t>(sent));
  return sent;
}

int run(const Options& options) {
  installSignals();
  std::optional<PseudoTerminal> terminal;
  std::optional<TcpListener> port;
  std::optional<SymbolicLink> link;
  if (options.listen.empty()) {
    terminal.emplace();
    if (!options.link.empty()) link.emplace(options.link, terminal->slavePath());
  } else {
    port.emplace(options.listen);
  }
  const ScratchDirectory scratch;
  const std::string prologue = scratch.write("prologue.ps", jobPrologue(options.password, options.level));
  // Every job's Ghostscript inherits it.
  ::setenv("TMPDIR", scratch.path().c_str(), 1);
  if (!options.jobsDir.empty()) std::filesystem::create_directories(options.jobsDir);
  int capture = -1;
  if (!options.capture.empty()) {
    capture = ::open(options.capture.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (capture < 0) throw std::runtime_error("cannot open --capture " + options.capture);
  }
  std::printf("%s\n", terminal ? terminal->slavePath().c_str() : port->address().c_str());
  std::fflush(stdout);

  Printer printer(options, prologue);
  LinePacer reading(options.speed), writing(options.speed);
  while (!stopRequested) {
    // The line: the pseudo-terminal, or the TCP caller being served (none: -1).
    const int line = terminal ? terminal->master() : port->connection();
    // What the printer says while nobody is connected is said to nobody.
    if (line < 0) printer.lineDropped();
    std::vector<pollfd> watched;
    const bool mayRead = reading.msUntilNext() == 0;
    const bool wantWrite = !printer.burst().empty() || (!printer.replies().empty() && writing.msUntilNext() == 0);
    watched.push_back({line, static_cast<short>((mayRead ? POLLIN : 0) | (wantWrite ? POLLOUT : 0)), 0});
    watched.push_back({port && line < 0 ? port->listening() : -1, POLLIN, 0});
    GhostscriptJob* job = printer.job();
    if (job && !job->outputEnded()) watched.push_back({job->outputFd(), POLLIN, 0});
    if (job && job->inputPending() && job->inputFd() >= 0) watched.push_back({job->inputFd(), POLLOUT, 0});
    int timeout = 200;
    if (!mayRead) timeout = std::min(timeout, reading.msUntilNext());
    if (!printer.replies().empty() && !wantWrite) timeout = std::min(timeout, writing.msUntilNext());
    if (printer.msUntilDueEnd() >= 0) timeout = std::min(timeout, printer.msUntilDueEnd());
    if (::poll(watched.data(), watched.size(), timeout) < 0 && errno != EINTR) break;

    if (watched[1].revents & POLLIN) port->accept();
    if (port && line >= 0 && (watched[0].revents & (POLLIN | POLLHUP | POLLERR))) {
      // A caller that hung up reads as the end of its stream (or an error).
      char probe;
      const ssize_t peeked = ::recv(line, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
      if (peeked == 0 || (peeked < 0 && errno != EAGAIN && errno != EINTR)) {
        port->hangUp();
        printer.lineDropped();
        continue;
      }
    }
    if (watched[0].revents & POLLIN) {
      char bytes[4096];
      const long most = std::min<long>(reading.allowance(), sizeof bytes);
      const ssize_t got = most > 0 ? ::read(line, bytes, static_cast<std::size_t>(most)) : 0;
      if (got > 0) {
        reading.spend(got);
        if (capture >= 0 && ::write(capture, bytes, static_cast<std::size_t>(got)) != got) {
          std::fprintf(stderr, "virtual-printer: writing the capture failed\n");
        }
        printer.received(std::string_view(bytes, static_cast<std::size_t>(got)));
      }
    }
    if (watched[0].revents & POLLOUT) {
      sendSome(line, printer.burst(), static_cast<long>(printer.burst().size()));
      writing.spend(sendSome(line, printer.replies(), writing.allowance()));
    }
    for (std::size_t i = 2; i < watched.size(); ++i) {
      if (!watched[i].revents || !printer.job()) continue;
      if (watched[i].events & POLLIN) printer.jobOutputReady();
      else printer.jobInputReady();
    }
    printer.answerDueEnds();
  }
  if (capture >= 0) ::close(capture);
  return 0;
}

}  // namespace
}  // namespace virtual_printer

int main(int argc, char** argv) {
  using namespace virtual_printer;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--help" || std::string(argv[i]) == "-h") {
      std::fputs(usageText, stdout);
      return 0;
    }
  }
  std::string problem;
  const auto options = parseOptions(argc, argv, problem);
  if (!options) {
    std::fprintf(stderr, "virtual-printer: %s\n%s", problem.c_str(), usageText);
    return 2;
  }
  try {
    return run(*options);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "virtual-printer: %s\n", failure.what());
    return 1;
  }
}
