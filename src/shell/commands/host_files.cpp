#include "shell/commands/host_files.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "console/failure.hpp"
#include "console/session.hpp"
#include "console/terminal/headless_terminal.hpp"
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

void SignalAwareWait::untilReady(int descriptor, bool forWriting) {
  for (;;) {
    if (terminal_.terminationRequested()) raiseEnding(Failure::Kind::signal);
    pollfd watched[2] = {{descriptor, static_cast<short>(forWriting ? POLLOUT : POLLIN), 0},
                         {terminal_.wakeFd(), POLLIN, 0}};
    // A hang-up or an error counts as ready: the read or write then says what it is.
    if (::poll(watched, 2, -1) > 0 && watched[0].revents != 0 && !terminal_.terminationRequested()) return;
  }
}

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
      descriptor = ::open(argument.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
      if (descriptor < 0) return hostError(argument, errno);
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
  // A regular file never waits for anyone.
  HandedDescriptor handed{input.identity ? nullptr : &wait};
  session.channels.install(jobInputChannel, std::make_unique<DiskFileChannel>(input.descriptor->release(), mode,
                                                                             input.name, handed));
}

}  // namespace pagewerk
