// The CUPS backend `pagewerk`: what CUPS runs to carry a queue's PostScript
// over the printer line, and to list the serial devices it could print on.

#include <string>
#include <vector>

#include "shell/cups/backend.hpp"
#include "shell/cups/backend_output.hpp"

int main(int argc, char** argv) {
  using namespace pagewerk;
  // Before anything of the program's own is opened, which could take 3.
  const int backChannel = BackendOutput::backChannelAtStart();
  return static_cast<int>(runBackend(std::vector<std::string>(argv, argv + argc), backChannel));
}
