#pragma once
// The files of a command, as the shell names them: host paths (no drives,
// no 8.3 names) or "-" for standard input, and standard output for what
// convert writes. They become the channels the operations read and write.

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "console/file_descriptor.hpp"
#include "console/files/channel.hpp"
#include "console/files/disk_file_channel.hpp"

namespace pagewerk {

class Session;

// What makes two names the same file.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// An input opened before anything is written or sent, so that a name that
// cannot be read stops the command at once.
struct CommandInput {
  std::string name;                       // as the messages give it
  std::unique_ptr<FileDescriptor> descriptor;
  std::optional<std::uint64_t> size;      // a regular file's
  std::optional<FileIdentity> identity;   // a regular file's
  std::string path;                       // empty for standard input
};

// Opens each argument ("-" standard input) for reading. A directory or a
// device named as a file is refused; standard input may be anything. The
// error is the line to show ("notes.txt: No such file or directory").
std::variant<std::vector<CommandInput>, std::string> openCommandInputs(const std::vector<std::string>& arguments);

// Puts an input on channel 1 in the mode the operation reads it in.
void installInput(Session& session, CommandInput& input, ChannelMode mode, DescriptorWait& wait);

// The identity of a regular file open on the descriptor, if it is one.
std::optional<FileIdentity> regularFileIdentity(int descriptor);

}  // namespace pagewerk
