// The project's own README (UTF-8, with lines longer than 80 characters)
// printed as a new user would: menu choice 2, style 1, no setting, from an
// 80x25 terminal, on the virtual printer. In a UTF-8 locale every one of its
// characters comes back off the printed PDF and nothing stands past the
// right margin; in the C locale its bytes go as they are.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>

#include "e2e/printing_e2e.hpp"
#include "console/cp437.hpp"
#include "pages/glyph_vector.hpp"

namespace pagewerk::testing {
namespace {

const std::filesystem::path readme = std::filesystem::path(PAGEWERK_SOURCE_DIR) / "README.md";
// The README goes at the line's 9600 bit/s, about a kilobyte a second, and
// it grows: the wait for the job's end leaves it room.

// What a reader finds of text on paper, blanks aside: each character as the
// printer's font shows it (what it lacks as its stand-in), in order.
std::string expectedOnPaper(const std::string& utf8) {
  std::string shown;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t character = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) character = (character << 6) | (utf8[i + k] & 0x3F);
    i += length;
    if (character == ' ' || character == '\n' || character == '\r' || character == '\t') continue;
    shown += utf8Of(glyphAt(glyphCodeFor(character)).character);
  }
  return shown;
}

std::string withoutBlanks(const std::string& text) {
  std::string kept;
  for (char c : text) {
    if (c != ' ' && c != '\n' && c != '\f' && c != '\r') kept += c;
  }
  return kept;
}

// The words pdftotext places right of x: a word's box ends at xMax.
std::vector<std::string> wordsRightOf(const std::filesystem::path& pdf, double x) {
  std::string boxes;
  EXPECT_TRUE(commandOutput("pdftotext -bbox " + shellQuoted(pdf.string()) + " - 2>&1", boxes));
  std::vector<std::string> past;
  std::istringstream in(boxes);
  int words = 0;
  for (std::string line; std::getline(in, line);) {
    const std::size_t at = line.find("xMax=\"");
    if (at == std::string::npos || line.find("<word") == std::string::npos) continue;
    ++words;
    if (std::stod(line.substr(at + 6)) > x) past.push_back(line);
  }
  EXPECT_GT(words, 1000) << boxes.substr(0, 500);
  return past;
}

// The program with no setting of its own, in the locale given.
void startWithout(TmuxScreen& tmux, const VirtualPrinter& printer, const std::filesystem::path& dir,
                  const std::string& locale) {
  tmux.start("exec env -u PAGEWERK_TEXT_ENCODING -u PAGEWERK_LONG_LINES -u LC_CTYPE -u LANG " +
                 shellQuoted(PAGEWERK_BINARY),
             {{"LC_ALL", locale}, {"PAGEWERK_COM1", printer.link().string()}}, dir);
}

TEST(ReadmePrinting, InAUtf8LocaleEveryCharacterIsOnThePaperAndInsideIt) {
  TmuxScreen tmux;
  const std::filesystem::path dir = tmux.scratch();
  std::filesystem::copy_file(readme, dir / "readme.md");
  const std::string text = fileText(readme);
  ASSERT_NE(text.find("25\xC3\x97" "80"), std::string::npos) << "the README has changed its example";
  VirtualPrinter printer(dir);
  startWithout(tmux, printer, dir, "C.UTF-8");
  ASSERT_NO_FATAL_FAILURE(startTextJob(tmux, "README.MD"));
  ASSERT_TRUE(tmux.waitFor("Text read as utf-8, the character set of the locale", std::chrono::milliseconds(15000)))
      << tmux.text();
  EXPECT_EQ(tmux.row(2), "Text read as utf-8, the character set of the locale");
  ASSERT_TRUE(tmux.waitFor("Choice?", std::chrono::milliseconds(240000))) << tmux.text();

  ASSERT_FALSE(settledPrintedPages(printer.jobsDir()).empty());
  const std::filesystem::path pdf = printer.jobsDir() / "job-1.pdf";
  std::string printed;
  // In the layout of the page, row by row: its own reading order would
  // take a block of comments beside commands for a column of its own.
  ASSERT_TRUE(commandOutput("pdftotext -layout -enc UTF-8 " + shellQuoted(pdf.string()) + " - 2>&1", printed))
      << printed;
  EXPECT_NE(printed.find("25\xC3\x97" "80"), std::string::npos);
  // Every line whole: all its characters, in order, its long ones too.
  const std::string onPaper = withoutBlanks(printed);
  const std::string expected = expectedOnPaper(text);
  std::size_t same = 0;
  while (same < onPaper.size() && same < expected.size() && onPaper[same] == expected[same]) ++same;
  EXPECT_TRUE(onPaper == expected) << "the printed text differs from the README at " << same << ": "
                                   << onPaper.substr(same, 80) << " instead of " << expected.substr(same, 80);
  // 80 characters of Courier 12 from x 18 end at 594, 18 points from the edge.
  EXPECT_EQ(wordsRightOf(pdf, 594.5), std::vector<std::string>{});
}

TEST(ReadmePrinting, InTheCLocaleItsBytesGoAsTheyAre) {
  TmuxScreen tmux;
  const std::filesystem::path dir = tmux.scratch();
  std::filesystem::copy_file(readme, dir / "readme.md");
  VirtualPrinter printer(dir);
  startWithout(tmux, printer, dir, "C");
  ASSERT_NO_FATAL_FAILURE(startTextJob(tmux, "README.MD"));
  ASSERT_TRUE(tmux.waitFor("Choice?", std::chrono::milliseconds(240000))) << tmux.text();
  const std::string captured = printer.settledCapture();
  EXPECT_NE(captured.find("/Courier findfont [ 12 0 0 12 0 0] makefont setfont \r"), std::string::npos);
  EXPECT_EQ(captured.find("/Courier-Latin findfont"), std::string::npos);
  EXPECT_NE(captured.find("25\xC3\x97" "80"), std::string::npos) << "the bytes were changed";
}

}  // namespace
}  // namespace pagewerk::testing
