#pragma once
// The printer's end of the line: a pseudo-terminal whose slave side the
// program opens as its serial device. The master stays open for the whole
// run, and so does one slave descriptor of our own, so that the program
// closing and reopening the device between operations never hangs up the line.

#include <string>

namespace virtual_printer {

class PseudoTerminal {
 public:
  // Throws std::runtime_error when no pseudo-terminal can be had.
  PseudoTerminal();
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  int master() const { return master_; }
  const std::string& slavePath() const { return slavePath_; }

 private:
  int master_ = -1;
  int heldSlave_ = -1;
  std::string slavePath_;
};

// A symbolic link at path to target, replacing an older link (never a file);
// removed again by the destructor.
class SymbolicLink {
 public:
  SymbolicLink(std::string path, const std::string& target);
  ~SymbolicLink();
  SymbolicLink(const SymbolicLink&) = delete;
  SymbolicLink& operator=(const SymbolicLink&) = delete;

 private:
  std::string path_;
};

}  // namespace virtual_printer
