#pragma once
// Reads a PostScript file the way a reader of the paper would: Ghostscript's
// text extraction gives each page with every run of text, where it stands
// (in the page's own points, turned back for landscape) and what it says.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/cp437.hpp"

namespace pagewerk::testing {

struct TextRun {
  int x = 0;  // the column's x, in the coordinates the stream moves in
  int y = 0;  // the baseline's y, likewise
  std::string text;
  std::string font;  // as Ghostscript names it, with its size: "Courier 12"
  int right = 0;     // where the run ends, in the same coordinates as x
};

using RenderedPage = std::vector<TextRun>;

// The extraction writes characters beyond ASCII as numeric references
// ("&#xe9;"); they come back as UTF-8.
inline char32_t referencedCharacter(std::string_view entity) {
  const bool hex = entity.starts_with("&#x");
  return static_cast<char32_t>(std::stoul(std::string(entity.substr(hex ? 3 : 2)), nullptr, hex ? 16 : 10));
}

inline std::string xmlUnescaped(std::string_view text) {
  std::string plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      plain += text[i];
      continue;
    }
    const std::size_t end = text.find(';', i);
    const std::string_view entity = text.substr(i, end - i + 1);
    if (entity == "&amp;") plain += '&';
    else if (entity == "&lt;") plain += '<';
    else if (entity == "&gt;") plain += '>';
    else if (entity == "&quot;") plain += '"';
    else if (entity == "&apos;") plain += '\'';
    else if (entity.starts_with("&#")) plain += utf8Of(referencedCharacter(entity));
    else plain += entity;
    i = end;
  }
  return plain;
}

inline std::string attribute(const std::string& line, const std::string& name) {
  const std::string key = name + "=\"";
  const std::size_t start = line.find(key);
  if (start == std::string::npos) return {};
  const std::size_t from = start + key.size();
  return line.substr(from, line.find('"', from) - from);
}

// Letter paper, 792 points high. A landscape page was moved up by 770 points
// and turned by -90 degrees; the extraction reports device positions, which
// are turned back here.
inline std::vector<RenderedPage> renderedPages(const std::filesystem::path& postscript, bool landscape) {
  const std::filesystem::path text = postscript.string() + ".txt";
  const std::filesystem::path errors = postscript.string() + ".err";
  const std::string command = "gs -q -dNOPAUSE -dBATCH -dSAFER -sPAPERSIZE=letter -sDEVICE=txtwrite -dTextFormat=0 "
                              "-sOutputFile='" + text.string() + "' '" + postscript.string() + "' >'" +
                              errors.string() + "' 2>&1";
  const int status = std::system(command.c_str());
  std::ifstream errorStream(errors);
  std::stringstream errorText;
  errorText << errorStream.rdbuf();
  EXPECT_EQ(status, 0) << "Ghostscript failed (is it installed?): " << errorText.str();
  EXPECT_EQ(errorText.str(), "") << "Ghostscript complained";
  std::vector<RenderedPage> pages;
  std::ifstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("<page")) {
      pages.emplace_back();
    } else if (line.starts_with("<span") && !pages.empty()) {
      std::istringstream box(attribute(line, "bbox"));
      int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
      box >> x0 >> y0 >> x1 >> y1;
      TextRun run = landscape ? TextRun{y0 - 22, x0, {}, {}, y1 - 22} : TextRun{x0, 792 - y0, {}, {}, x1};
      run.font = attribute(line, "font") + " " + std::to_string(std::stoi(attribute(line, "size")));
      pages.back().push_back(run);
    } else if (line.starts_with("<char") && !pages.empty() && !pages.back().empty()) {
      const std::size_t from = line.find(" c=\"") + 4;
      pages.back().back().text += xmlUnescaped(line.substr(from, line.rfind("\"/>") - from));
    }
  }
  return pages;
}

}  // namespace pagewerk::testing
