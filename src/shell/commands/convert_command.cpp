// pagewerk convert: the text files as one PostScript document, each file's
// part written by the page stream exactly as choice 1 writes that file.

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <variant>

#include "console/failure.hpp"
#include "console/files/channels.hpp"
#include "console/files/disk_file_channel.hpp"
#include "console/session.hpp"
#include "pages/channel_lines.hpp"
#include "pages/page_stream.hpp"
#include "shell/commands/command_session.hpp"
#include "shell/commands/commands.hpp"
#include "shell/commands/host_files.hpp"

namespace pagewerk {

namespace {

constexpr int inputChannel = 1;
constexpr int outputChannel = 2;
const std::string standardOutputName = "standard output";

// The sink of the conversion, which notes whether a failure came from
// writing the output, so that the line that reports it names the output
// and not the file being read.
class NotingSink final : public LineSink {
 public:
  NotingSink(Session& session, bool& outputFailed) : sink_(session, outputChannel), outputFailed_(outputFailed) {}
  void line(std::initializer_list<std::string_view> items) override {
    noting([&] { sink_.line(items); });
  }
  LentRoom room(char* written, std::size_t size) override {
    LentRoom lent;
    noting([&] { lent = sink_.room(written, size); });
    return lent;
  }

 private:
  template <class Action>
  void noting(Action&& action) {
    try {
      action();
    } catch (const Failure& failed) {
      if (failed.kind() == Failure::Kind::failure) outputFailed_ = true;
      throw;
    }
  }

  ChannelLineSink sink_;
  bool& outputFailed_;
};

struct Output {
  int descriptor = -1;
  std::string name;
  bool handed = false;  // standard output: not ours to replace
};

// The output, or the line that refuses it. It is opened only once every
// input has, and never when it is one of them: replacing it would destroy
// the text before it is read.
std::variant<Output, std::string> openOutput(const CommandSession& command, const CommandRequest& request,
                                             const std::vector<CommandInput>& inputs) {
  const auto isAnInput = [&](const std::optional<FileIdentity>& identity) {
    if (!identity) return false;
    for (const CommandInput& input : inputs) {
      if (input.identity == identity) return true;
    }
    return false;
  };
  if (!request.output || *request.output == "-") {
    if (command.outputClosed) return standardOutputName + ": " + std::strerror(EBADF);
    if (isAnInput(regularFileIdentity(STDOUT_FILENO))) return standardOutputName + ": input file is output file";
    const int descriptor = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (descriptor < 0) return standardOutputName + ": " + std::strerror(errno);
    return Output{descriptor, standardOutputName, true};
  }
  const std::string& path = *request.output;
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
      isAnInput(FileIdentity{status.st_dev, status.st_ino})) {
    return path + ": input file is output file; not replaced";
  }
  // No O_TRUNC: the channel replaces the old contents with its first unit,
  // as choice 1 does.
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
  if (descriptor < 0) return path + ": " + std::strerror(errno);
  return Output{descriptor, path, false};
}

// A reader that went away leaves a pipe that reports an error when polled.
bool readerGone(const Output& output) {
  pollfd watched{STDOUT_FILENO, POLLOUT, 0};
  return output.handed && ::poll(&watched, 1, 0) > 0 && (watched.revents & POLLERR) != 0;
}

}  // namespace

int runConvert(CommandSession& command, const CommandRequest& request, FailureContext& context) {
  Session& session = command.session;
  const std::vector<std::string> names = request.files.empty() ? std::vector<std::string>{"-"} : request.files;
  auto opened = openCommandInputs(names);
  if (const auto* refused = std::get_if<std::string>(&opened)) {
    command.errors.line(*refused);
    return exitFailed;
  }
  std::vector<CommandInput>& inputs = std::get<std::vector<CommandInput>>(opened);
  auto made = openOutput(command, request, inputs);
  if (const auto* refused = std::get_if<std::string>(&made)) {
    command.errors.line(*refused);
    return exitFailed;
  }
  const Output output = std::get<Output>(made);
  HandedDescriptor handed{output.handed ? &command.streamWait : nullptr};
  if (output.handed) {
    session.channels.install(outputChannel, std::make_unique<DiskFileChannel>(output.descriptor, ChannelMode::output,
                                                                              output.name, handed));
  } else {
    session.channels.install(outputChannel,
                             std::make_unique<DiskFileChannel>(output.descriptor, ChannelMode::output, output.name));
  }
  bool outputFailed = false;
  NotingSink sink(session, outputFailed);
  try {
    // Each file's part starts with its own prologue on a new page; a part
    // that ends inside a column ends with the byte 4, as the file alone would.
    for (CommandInput& input : inputs) {
      context.subject = input.name;
      installInput(session, input, ChannelMode::input, command.streamWait);
      ChannelLineSource source(session, inputChannel);
      writePageStream(request.style, source, sink, session.settings.textEncoding, session.settings.longLines);
      closeChannel(session, {inputChannel});
    }
    context.subject = output.name;
    outputFailed = true;
    closeChannel(session, {outputChannel});
  } catch (const Failure& failed) {
    if (failed.kind() == Failure::Kind::failure && outputFailed) {
      context.subject = output.name;
      if (readerGone(output)) context.reason = std::strerror(EPIPE);
    }
    throw;
  }
  return exitDone;
}

}  // namespace pagewerk
