/*
 * Runs short PostScript streams through the page counter and compares pages begun and total
 * announced with a table, starting each stream and piece size on a fresh counter.
 */
#include "printer/pdf/postscript_page_progress.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace pagewerk {
namespace {

const std::string header =
    "%!PS-Adobe-3.0\n%%LanguageLevel: 2\n%%Pages: 12\n%%EndComments\n%%BeginProlog\n/x 1 def\n%%EndProlog\n";
// Adds exactly one to the count: the string's %%Page: is not at a line start, and %%PageMedia and
// %%PageTrailer only share the prefix.
const std::string page = "%%Page: 1 1\n%%PageMedia: A4\n(%%Page: in a string) pop\nshowpage\n%%PageTrailer\n";

struct ProgressCase {
  const char* name;
  std::string stream;
  int pagesBegun;
  // Empty when the header gives no number; with (atend) it stays empty even after the trailer's
  // %%Pages: 1.
  std::optional<int> pagesAnnounced;
};

// Fed whole, byte by byte and in pieces of 7, the counts are the same: a
// comment split between two reads of the growing file still counts once.
TEST(PostScriptPageProgress, CountsThePagesBegunAndTheAnnouncedTotalInAnyPieces) {
  const ProgressCase cases[] = {
      {"nothing yet", "", 0, std::nullopt},
      {"the header alone", header, 0, 12},
      {"three pages", header + page + page + page, 3, 12},
      {"a page comment not yet ended", header + page + "%%Page: 2", 1, 12},
      {"carriage returns end lines too", "%%Pages: 2\r%%Page: 1 1\r%%Page: 2 2\r", 2, 2},
      {"a count left for the trailer", "%%Pages: (atend)\n%%Page: 1 1\n%%Trailer\n%%Pages: 1\n", 1, std::nullopt},
      {"an embedded document's count is not the job's", header + "%%Pages: 99\n" + page, 1, 12},
      {"a very long line before", std::string(100000, 'x') + "\n" + page, 1, std::nullopt},
  };
  for (const ProgressCase& c : cases) {
    SCOPED_TRACE(c.name);
    // One more than the size hands over everything in a single take; the empty stream gets no take
    // at all.
    for (std::size_t piece : {c.stream.size() + 1, std::size_t{1}, std::size_t{7}}) {
      PostScriptPageProgress progress;
      for (std::size_t at = 0; at < c.stream.size(); at += piece) progress.take(std::string_view(c.stream).substr(at, piece));
      EXPECT_EQ(progress.pagesBegun(), c.pagesBegun) << "pieces of " << piece;
      EXPECT_EQ(progress.pagesAnnounced(), c.pagesAnnounced) << "pieces of " << piece;
    }
  }
}

}  // namespace
}  // namespace pagewerk
