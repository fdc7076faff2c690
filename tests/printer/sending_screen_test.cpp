// The sending screen's notes on rows of their own (the compression figure
// after the heading, the locale's character set under it, the conversion's
// status in the progress window's first row) leave the window and the
// cursor where the job's own printing left them, so that what prints next,
// and "*Break*" when the break key ends the job, never lands on a note.
#include "printer/sending_screen.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "console/screen/screen_output.hpp"
#include "console/session.hpp"
#include "printer/screen_reporter.hpp"
#include "support/test_session.hpp"

namespace pagewerk {
namespace {

using testing::TestSession;

TEST(SendingScreen, ANoteOnItsRowLeavesTheWindowAndTheCursorWhereTheJobLeftThem) {
  const struct {
    const char* name;
    std::function<void(Session&)> note;
    int row;
    std::string shown;
  } notes[] = {
      {"the compression, before any byte", [](Session& s) { showCompression(s, "LZW", std::nullopt); }, 1,
       "compressed (LZW)"},
      {"the compression's share", [](Session& s) { showCompression(s, "Flate", 38); }, 1, "compressed (Flate) to 38 %"},
      {"the locale's character set", [](Session& s) { showLocaleEncoding(s, "utf-8"); }, 2,
       "Text read as utf-8, the character set of the locale"},
  };
  for (const auto& n : notes) {
    SCOPED_TRACE(n.name);
    TestSession t;
    showSendingScreen(*t);
    echoSent(*t, "line 1");
    // A message in the lower window, as after the monitor's look: the
    // cursor stands there, mid-row.
    setTextWindow(*t, 13, 24);
    locate(*t, 13, 1);
    putText(*t, "%%[ status: busy ]%%");
    const ScreenModel::Place before = t->screen.place();

    n.note(*t);
    const ScreenModel::Place after = t->screen.place();
    EXPECT_EQ(after.windowTop, before.windowTop);
    EXPECT_EQ(after.windowBottom, before.windowBottom);
    EXPECT_EQ(after.row, before.row);
    EXPECT_EQ(after.column, before.column);
    EXPECT_NE(t->screen.rowText(n.row).find(n.shown), std::string::npos) << t->screen.rowText(n.row);

    // Where the break's mark goes: at the cursor, after the message.
    const std::string noteRow = t->screen.rowText(n.row);
    t->screen.writeChars("*Break*");
    EXPECT_EQ(t->screen.rowText(n.row), noteRow);
    EXPECT_TRUE(t->screen.rowText(13).starts_with("%%[ status: busy ]%%*Break*")) << t->screen.rowText(13);
  }
}

TEST(SendingScreen, WhatFollowsTheConversionsStatusStartsOnTheRowBelowIt) {
  TestSession t;
  ScreenReporter reporter(*t);
  reporter.conversionStatus("Converting C:\\A.PDF to PostScript level 2: page 1 of 20");
  reporter.conversionStatus("Converting C:\\A.PDF to PostScript level 2: page 2 of 20");
  t->screen.writeChars("*Break*");
  EXPECT_EQ(t->screen.rowText(progressWindowTop),
            "Converting C:\\A.PDF to PostScript level 2: page 2 of 20" + std::string(80 - 55, ' '));
  EXPECT_TRUE(t->screen.rowText(progressWindowTop + 1).starts_with("*Break* ")) << t->screen.rowText(4);
}

}  // namespace
}  // namespace pagewerk
