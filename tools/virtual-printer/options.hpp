#pragma once
// The virtual printer's command line.

#include <optional>
#include <string>

namespace virtual_printer {

struct Options {
  std::string link;          // --link PATH: a symbolic link to the pseudo-terminal
  std::string listen;        // --listen HOST:PORT: a raw TCP port instead of the pseudo-terminal
  int speed = 9600;          // --speed: bits per second, both directions
  std::string jobsDir;       // --jobs DIR: each job's pages as DIR/job-N.pdf
  std::string password = "0";  // --password: the job-server password exitserver wants
  std::string capture;       // --capture FILE: every byte received
  bool silent = false;       // --silent: answers nothing
  long flood = 0;            // --flood N: N bytes of messages for each status request
  bool strayOpener = false;  // --stray-opener: status answered with an opener and no closer
  int level = 3;             // --level 1|2|3: the PostScript language level it speaks
  long lateEndMs = 0;        // --late-end MS: each end of job answered MS ms after the job ended
};

// Parses argv; on a bad command line returns nothing and fills problem.
std::optional<Options> parseOptions(int argc, char** argv, std::string& problem);

extern const char* const usageText;

}  // namespace virtual_printer
