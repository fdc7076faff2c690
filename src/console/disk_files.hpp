#pragma once
// Disk files on the host file system, as channels: the name rules applied to a
// typed name, and opening a full path in one of the three file modes.

#include <memory>
#include <string>
#include <string_view>

#include "console/channel.hpp"

namespace pagewerk {

class Session;

// The full path ("C:\DOCS\A.TXT") of a typed disk file name, by the name rules;
// a wildcard is failure 64 here, a missing drive 68.
std::string fullPathOf(Session& session, std::string_view name);

// Opens the file that a full path names on the host; raises the failure number
// of the host's refusal (53, 75, 76, ...). Nothing is read or written at open.
std::unique_ptr<Channel> openDiskFile(Session& session, const std::string& fullPath, ChannelMode mode);

}  // namespace pagewerk
