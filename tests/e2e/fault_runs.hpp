#pragma once
// What the fault runs share: the real binary started in a directory of its
// own with a pipe as its keyboard, so that a test can type keys at the moment
// it chooses (after the printer has had time to answer, after a fault was
// made), send it signals, and see how long it took to end.

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "e2e/printing_e2e.hpp"

namespace pagewerk::testing {

inline std::size_t occurrences(std::string_view text, std::string_view what) {
  std::size_t count = 0;
  for (auto at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

class RunningProgram {
 public:
  using Environment = std::vector<std::pair<std::string, std::string>>;

  // Starts the binary in dir (drive C); its screen's characters go to
  // dir/transcript. PAGEWERK_COM1 is com1; more variables in extra.
  RunningProgram(const std::filesystem::path& dir, const std::filesystem::path& com1, Environment extra = {})
      : transcript_(dir / "transcript"), started_(std::chrono::steady_clock::now()) {
    int keys[2];
    if (::pipe2(keys, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    extra.emplace_back("LC_ALL", "C.UTF-8");
    extra.emplace_back("PAGEWERK_COM1", com1.string());
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      const int out = ::open(transcript_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int errors = ::open((dir / "errors").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (out < 0 || errors < 0 || ::chdir(dir.c_str()) != 0) ::_exit(126);
      ::dup2(keys[0], 0);
      ::dup2(out, 1);
      ::dup2(errors, 2);
      for (auto& [name, value] : extra) ::setenv(name.c_str(), value.c_str(), 1);
      ::execl(PAGEWERK_BINARY, PAGEWERK_BINARY, static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(keys[0]);
    keys_ = keys[1];
  }
  ~RunningProgram() {
    endInput();
    if (!exited_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  void type(std::string_view keys) const {
    if (keys_ >= 0 && ::write(keys_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) {
      throw std::runtime_error("the program took no keys");
    }
  }
  // Closes the keyboard: the program ends as after a break at its next read.
  void endInput() {
    if (keys_ >= 0) ::close(keys_);
    keys_ = -1;
  }
  void signal(int number) const { ::kill(pid_, number); }
  pid_t pid() const { return pid_; }
  // Once it has ended: the largest resident size it had, in kilobytes.
  long peakKilobytes() const { return peakKilobytes_; }

  // The exit status once it has ended, or nothing when it is still running
  // after timeout.
  std::optional<int> waitForExit(std::chrono::milliseconds timeout) {
    const auto giveUp = std::chrono::steady_clock::now() + timeout;
    while (!exited_) {
      int status = 0;
      rusage usage{};
      if (::wait4(pid_, &status, WNOHANG, &usage) == pid_) {
        exited_ = true;
        peakKilobytes_ = usage.ru_maxrss;
        ended_ = std::chrono::steady_clock::now();
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        break;
      }
      if (std::chrono::steady_clock::now() >= giveUp) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return status_;
  }
  bool running() {
    waitForExit(std::chrono::milliseconds(0));
    return !exited_;
  }
  // Seconds from the start to the end (or to now while it runs).
  double seconds() const {
    const auto last = exited_ ? ended_ : std::chrono::steady_clock::now();
    return std::chrono::duration<double>(last - started_).count();
  }
  std::string transcript() const { return fileText(transcript_); }
  // Polls the transcript until the text shows in it `times` times; false on
  // time-out or when the program has ended without showing it.
  bool waitForText(std::string_view text, std::chrono::milliseconds timeout, std::size_t times = 1) {
    const auto giveUp = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      const bool ended = !running();
      if (occurrences(transcript(), text) >= times) return true;
      if (ended || std::chrono::steady_clock::now() >= giveUp) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

 private:
  std::filesystem::path transcript_;
  pid_t pid_ = -1;
  int keys_ = -1;
  bool exited_ = false;
  int status_ = -1;
  long peakKilobytes_ = -1;
  std::chrono::steady_clock::time_point started_;
  std::chrono::steady_clock::time_point ended_;
};

// The end of a transcript, for failure messages.
inline std::string lastOf(const std::string& transcript, std::size_t count = 1200) {
  return transcript.size() > count ? transcript.substr(transcript.size() - count) : transcript;
}

}  // namespace pagewerk::testing
