#pragma once
// One print job in its own Ghostscript process: the job's bytes go to its
// standard input, what it prints (error lines, exitserver notices, output of
// the job's own print) comes back from its standard output.

#include <sys/types.h>

#include <string>
#include <string_view>

namespace virtual_printer {

class GhostscriptJob {
 public:
  // prologuePath: PostScript run before the job (the password check);
  // outputPdf: where the pages go, or empty for none.
  GhostscriptJob(const std::string& prologuePath, const std::string& outputPdf);
  // A job that goes before its end is abandoned: the interpreter is killed.
  ~GhostscriptJob();
  GhostscriptJob(const GhostscriptJob&) = delete;
  GhostscriptJob& operator=(const GhostscriptJob&) = delete;

  int inputFd() const { return input_; }
  int outputFd() const { return output_; }

  // Queues job bytes; they go to Ghostscript as fast as it takes them.
  void feed(std::string_view bytes);
  bool inputPending() const { return !pendingInput_.empty(); }
  void writeInput();
  // The job's end: standard input closes once the queued bytes are in.
  void endInput();
  // Reads what Ghostscript printed; false once its output has ended.
  bool readOutput(std::string& into);
  // Waits for the process once its output has ended.
  void reap();
  bool outputEnded() const { return output_ < 0; }

 private:
  // Kills the process and closes both pipes; safe to repeat.
  void abandon();
  void closeInput();

  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  bool inputEnding_ = false;
  std::string pendingInput_;
};

}  // namespace virtual_printer
