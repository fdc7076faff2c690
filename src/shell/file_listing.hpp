#pragma once
// The directory listing that the input-file selection offers after a failed
// name: a header with the drive's current directory, the matching entries
// four to a line, and the free space of the drive.

#include <string>
#include <string_view>

namespace pagewerk {

class Session;

// Lists the entries that a wildcard mask matches. Raises 64 for a mask that
// breaks the name rules, 68 for a drive that does not exist (both before
// anything is printed) and 53 when nothing matches (after the header).
void listFiles(Session& session, std::string_view mask);

// The 18 characters of one entry: name part to 8, dot and extension to 4,
// then "<DIR> " or six blanks.
std::string listingEntry(std::string_view shortName, bool directory);

}  // namespace pagewerk
