#include "shell/commands/host_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "console/failure.hpp"
#include "console/session.hpp"
#include "printer/printer_job.hpp"

namespace pagewerk {

namespace {

std::string hostError(const std::string& name, int error) { return name + ": " + std::strerror(error); }

// A directory or a device would read as something other than the user's
// text (or wait for a modem, or rewind a tape), so it is looked at before
// it is opened.
std::optional<std::string> refusedKind(const std::string& name, const struct stat& status) {
  if (S_ISDIR(status.st_mode)) return hostError(name, EISDIR);
  if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode)) return name + ": is a device, not a file";
  return std::nullopt;
}

void describe(CommandInput& input, int descriptor) {
  struct stat status {};
  if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode)) {
    input.size = static_cast<std::uint64_t>(status.st_size);
    input.identity = FileIdentity{status.st_dev, status.st_ino};
  }
}

}  // namespace

std::optional<FileIdentity> regularFileIdentity(int descriptor) {
  struct stat status {};
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  return FileIdentity{status.st_dev, status.st_ino};
}

std::variant<std::vector<CommandInput>, std::string> openCommandInputs(const std::vector<std::string>& arguments) {
  std::vector<CommandInput> inputs;
  for (const std::string& argument : arguments) {
    CommandInput input;
    int descriptor = -1;
    if (argument == "-") {
      input.name = "standard input";
      descriptor = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
      if (descriptor < 0) return hostError(input.name, errno);
    } else {
      input.name = argument;
      input.path = argument;
      struct stat status {};
      if (::stat(argument.c_str(), &status) != 0) return hostError(argument, errno);
      if (auto refusal = refusedKind(argument, status)) return *refusal;
      // Non-blocking, so that a pipe with no writer yet does not hold the
      // open (where no signal ends it); the reads wait for the writer in
      // poll instead, beside the signals, and block again after that.
      descriptor = ::open(argument.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
      if (descriptor < 0) return hostError(argument, errno);
      ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
      // Switched for something else between the look and the open.
      struct stat opened {};
      if (::fstat(descriptor, &opened) == 0) {
        if (auto refusal = refusedKind(argument, opened)) {
          ::close(descriptor);
          return *refusal;
        }
      }
    }
    input.descriptor = std::make_unique<FileDescriptor>(descriptor);
    describe(input, descriptor);
    inputs.push_back(std::move(input));
  }
  return inputs;
}

void installInput(Session& session, CommandInput& input, ChannelMode mode, DescriptorWait& wait) {
  // Even a regular file may block on a read (/proc/kmsg): every input's
  // reads wait where a terminating signal ends them.
  HandedDescriptor handed{&wait};
  session.channels.install(jobInputChannel, std::make_unique<DiskFileChannel>(input.descriptor->release(), mode,
                                                                             input.name, handed));
}

}  // namespace pagewerk
