#pragma once
// The CUPS backend's run: discovery without arguments, otherwise one job
// (CUPS's backend interface: JOB USER TITLE COPIES OPTIONS [FILE], the
// device URI in DEVICE_URI or as the program's name), sent framed exactly as
// choice 3 sends a file, and its end as CUPS's exit status.

#include <string>
#include <vector>

namespace pagewerk {

// CUPS's exit statuses of a backend, those this one gives.
enum class BackendStatus {
  ok = 0,      // the job went out whole
  failed = 1,  // this job failed (a PostScript error, a line that stopped)
  stop = 4,    // the queue's configuration cannot work: stop the queue
};

// Settings for the tests (CUPS hands a backend a clean environment; a
// SetEnv in cups-files.conf gives them): where discovery looks for devices instead
// of /dev, and the seconds between attempts to reach a printer that is not
// there instead of 30.
inline constexpr const char* deviceFolderVariable = "PAGEWERK_CUPS_DEVICE_FOLDER";
inline constexpr const char* retryVariable = "PAGEWERK_CUPS_RETRY_SECONDS";
inline constexpr int defaultRetrySeconds = 30;

// arguments: the whole command line, the program's name first.
// backChannel: descriptor 3 when CUPS opened it, else -1.
BackendStatus runBackend(const std::vector<std::string>& arguments, int backChannel);

}  // namespace pagewerk
