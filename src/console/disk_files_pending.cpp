// Placeholder until the disk files are built: every disk name is refused.
#include "console/disk_files.hpp"

#include "console/failure.hpp"

namespace pagewerk {

std::string fullPathOf(Session&, std::string_view) { raiseFailure(failure::badFileName); }

std::unique_ptr<Channel> openDiskFile(Session&, const std::string&, ChannelMode) {
  raiseFailure(failure::fileNotFound);
}

}  // namespace pagewerk
