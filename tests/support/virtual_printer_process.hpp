#pragma once
// The virtual printer run as a child of a test, stopped again when the object
// goes: both the printer's own tests and the end-to-end runs start it so.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace pagewerk::testing {

class VirtualPrinterProcess {
 public:
  // `options`: its command line after the binary. `environment`: NAME=value
  // settings that replace the test's own. `errorLog`: where its complaints go
  // (empty: the test's own standard error). Returns once it has said its
  // pseudo-terminal's path, which it does only when the line (and any --link)
  // is ready; throws when it does not start.
  VirtualPrinterProcess(const std::string& binary, std::vector<std::string> options,
                        std::vector<std::string> environment = {}, const std::filesystem::path& errorLog = {});
  ~VirtualPrinterProcess() { stop(); }
  VirtualPrinterProcess(const VirtualPrinterProcess&) = delete;
  VirtualPrinterProcess& operator=(const VirtualPrinterProcess&) = delete;

  // Ends it and waits for it: its jobs are over when this returns.
  void stop();
  // For fault runs: the printer killed or stopped in the middle of a job.
  void signal(int number) const;
  const std::string& path() const { return path_; }

 private:
  pid_t pid_ = -1;
  std::string path_;
};

}  // namespace pagewerk::testing
