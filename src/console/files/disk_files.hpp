#pragma once
// Disk files on the host file system, as channels: the name rules applied to a
// typed name with the session's drives, and opening a full path in one of the
// three file modes.

#include <memory>
#include <string_view>

#include "console/files/channel.hpp"
#include "console/files/file_names.hpp"

namespace pagewerk {

class Session;

// The full path of a typed disk file name, by the name rules and the
// session's drives (64 for a bad name, 68 for a relative name on a missing drive).
FileName fileNameOf(const Session& session, std::string_view name);

// Opens the file that a full path names on the host; raises the failure number
// of the host's refusal (53, 75, 76, ...). Nothing is read or written at open.
// Special host files (pipes, devices) are refused as access errors (75), so
// that a probe can never hang on one.
std::unique_ptr<Channel> openDiskFile(Session& session, const FileName& name, ChannelMode mode);

}  // namespace pagewerk
