#pragma once
// PDFs for the tests, made by Ghostscript's PDF writer from small PostScript
// programs whose text the tests know, and the PostScript made of them read
// back as text; and the processes still running with a path on their
// command line (a converter left behind).

#include <filesystem>
#include <string>
#include <vector>

namespace pagewerk::testing {

// Writes the PDF of a PostScript program; throws when Ghostscript fails.
void writePdf(const std::filesystem::path& pdf, const std::string& postScript);

// A PostScript program of `pages` pages, each with `lines` lines of text
// "page P line L ..." in Courier of the given size.
std::string textPagesProgram(int pages, int lines, int fontSize);

// The ids of the processes (other than this one) whose command line or
// working directory mentions the text (a converter runs inside its
// private directory, with names relative to it).
std::vector<int> processesMentioning(const std::string& text);

// Files and directories left below a directory.
std::vector<std::filesystem::path> entriesBelow(const std::filesystem::path& directory);

}  // namespace pagewerk::testing
