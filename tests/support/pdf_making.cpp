/*
 * Has Ghostscript turn PostScript, such as textPagesProgram() writes, into PDF files, and searches
 * /proc and directory trees for processes and files a program left behind.
 */
#include "support/pdf_making.hpp"

#include <unistd.h>

#include <fstream>
#include <stdexcept>

#include "support/file_text.hpp"
#include "support/pdf_reading.hpp"
#include "support/tmux_screen.hpp"

namespace pagewerk::testing {

void writePdf(const std::filesystem::path& pdf, const std::string& postScript) {
  const std::filesystem::path program = pdf.string() + ".source.ps";
  // The temporary stream closes at the end of this statement, so Ghostscript reads a complete
  // file.
  std::ofstream(program, std::ios::binary) << postScript;
  std::string output;
  const bool made = commandOutput("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pdfwrite -sOutputFile=" +
                                      shellQuoted(pdf.string()) + " " + shellQuoted(program.string()) + " 2>&1",
                                  output);
  // Removed before the check, so a failed run leaves no source behind either.
  std::filesystem::remove(program);
  if (!made) throw std::runtime_error("Ghostscript made no PDF: " + output);
}

std::string textPagesProgram(int pages, int lines, int fontSize) {
  const std::string size = std::to_string(fontSize);
  const std::string step = std::to_string(fontSize + 1);
  return "%!PS\n/Courier findfont " + size + " scalefont setfont\n1 1 " + std::to_string(pages) +
         " { /p exch def\n  1 1 " + std::to_string(lines) + " { /l exch def 30 800 l " + step +
         " mul sub moveto (page ) show p 10 string cvs show ( line ) show l 10 string cvs show"
         " ( the quick brown fox jumps over the lazy dog) show } for\n  showpage } for\n";
}

std::vector<int> processesMentioning(const std::string& text) {
  std::vector<int> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const int pid = std::stoi(name);
    // The test's own command line or directory may hold the text too.
    if (pid == ::getpid()) continue;
    // A process may end between the listing and this read, or keep its directory from us; only its
    // command line then counts.
    std::error_code gone;
    const std::string directory = std::filesystem::read_symlink(entry.path() / "cwd", gone).string();
    // Arguments are separated by zero bytes here, so a text that spans two of them is not found.
    if (fileText(entry.path() / "cmdline").find(text) != std::string::npos ||
        (!gone && directory.find(text) != std::string::npos)) {
      found.push_back(pid);
    }
  }
  return found;
}

std::vector<std::filesystem::path> entriesBelow(const std::filesystem::path& directory) {
  std::vector<std::filesystem::path> entries;
  std::error_code ignored;
  // A missing directory gives an empty list, and an error during the walk ends it with what was
  // found so far.
  for (auto it = std::filesystem::recursive_directory_iterator(directory, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    entries.push_back(it->path());
  }
  return entries;
}

}  // namespace pagewerk::testing
