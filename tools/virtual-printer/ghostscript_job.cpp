/*
 * Runs gs as a child with one pipe to its standard input and one from its standard output, both
 * non-blocking at this end so that a poll loop can serve them. feed queues bytes and writeInput
 * moves them on, to be called again whenever the pipe has room; readOutput drains the other
 * direction. A normal end goes endInput, readOutput until it returns false, then reap; the
 * destructor kills a process that has not been reaped.
 */
#include "ghostscript_job.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

extern char** environ;

namespace virtual_printer {

GhostscriptJob::GhostscriptJob(const std::string& prologuePath, const std::string& outputPdf) {
  int toGs[2], fromGs[2];
  if (::pipe2(toGs, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  if (::pipe2(fromGs, O_CLOEXEC) != 0) {
    ::close(toGs[0]);
    ::close(toGs[1]);
    throw std::runtime_error("pipe failed");
  }
  std::vector<std::string> args = {"gs", "-q", "-dSAFER", "-dSHORTERRORS", "-dJOBSERVER", "-dBATCH", "-dNOPAUSE"};
  if (outputPdf.empty()) {
    args.push_back("-sDEVICE=nullpage");
  } else {
    args.push_back("-sDEVICE=pdfwrite");
    args.push_back("-sOutputFile=" + outputPdf);
  }
  args.push_back(prologuePath);
  args.push_back("-");
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // dup2 clears close-on-exec on the copies, while the originals close at exec. Were gs to inherit
  // the write end of its own input, it would never see end of file.
  posix_spawn_file_actions_adddup2(&actions, toGs[0], 0);
  posix_spawn_file_actions_adddup2(&actions, fromGs[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const int spawned = ::posix_spawnp(&pid_, "gs", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(toGs[0]);
  ::close(fromGs[1]);
  if (spawned != 0) {
    ::close(toGs[1]);
    ::close(fromGs[0]);
    throw std::runtime_error(std::string("cannot run gs: ") + std::strerror(spawned));
  }
  input_ = toGs[1];
  output_ = fromGs[0];
  ::fcntl(input_, F_SETFL, O_NONBLOCK);
  ::fcntl(output_, F_SETFL, O_NONBLOCK);
}

GhostscriptJob::~GhostscriptJob() {
  abandon();
}

void GhostscriptJob::feed(std::string_view bytes) {
  if (input_ < 0) return;
  pendingInput_ += bytes;
  writeInput();
}

void GhostscriptJob::writeInput() {
  while (input_ >= 0 && !pendingInput_.empty()) {
    // With no reader left this raises SIGPIPE; the process must ignore that signal for the error
    // branch below to be reached.
    const ssize_t written = ::write(input_, pendingInput_.data(), pendingInput_.size());
    if (written > 0) {
      pendingInput_.erase(0, static_cast<std::size_t>(written));
      continue;
    }
    if (written < 0 && (errno == EAGAIN || errno == EINTR)) return;
    // Ghostscript stopped reading (it ended at an error): the rest is moot.
    pendingInput_.clear();
    closeInput();
    return;
  }
  // If endInput came while the pipe was full, the flag waits here for the later call that writes
  // the last queued byte.
  if (inputEnding_) closeInput();
}

void GhostscriptJob::endInput() {
  inputEnding_ = true;
  writeInput();
}

void GhostscriptJob::closeInput() {
  if (input_ >= 0) ::close(input_);
  input_ = -1;
}

bool GhostscriptJob::readOutput(std::string& into) {
  if (output_ < 0) return false;
  char chunk[4096];
  for (;;) {
    const ssize_t got = ::read(output_, chunk, sizeof chunk);
    if (got > 0) {
      into.append(chunk, static_cast<std::size_t>(got));
      continue;
    }
    // An empty pipe is not the end: true means more may come, while a read of 0 bytes or another
    // error closes this side.
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) return true;
    ::close(output_);
    output_ = -1;
    return false;
  }
}

void GhostscriptJob::reap() {
  if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  // Forgetting the id keeps abandon from killing an unrelated process that has since been given
  // it.
  pid_ = -1;
}

void GhostscriptJob::abandon() {
  closeInput();
  pendingInput_.clear();
  if (output_ >= 0) ::close(output_);
  output_ = -1;
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  pid_ = -1;
}

}  // namespace virtual_printer
