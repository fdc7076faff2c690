#include "shell/main_menu.hpp"

#include <array>
#include <string_view>

#include "console/answers/answers.hpp"
#include "console/files/channels.hpp"
#include "console/print_item_text.hpp"
#include "console/screen/screen_model.hpp"
#include "console/screen/screen_output.hpp"
#include "console/session.hpp"
#include "shell/menu_operations.hpp"

namespace pagewerk {

namespace {

constexpr int doubleLine = 205;

constexpr std::array<std::string_view, 11> menuLines = {
    "Postscript printing and operation utility - version 1.0",
    "pagewerk: plain text to PostScript, on paper or in a file",
    "",
    "Enter your choice of operation by the listed number",
    "",
    "1 - Convert an ascii file to a Postscript file",
    "2 - Print an ascii file on an attached Postscript printer",
    "3 - Send a Postscript file to an attached Postscript printer",
    "4 - Reset printer (Try to end current job)",
    "5 - Terminate the program",
    "",
};

constexpr std::string_view rangeNotice = "Enter a single digit number between 1 and 5";

struct Heading {
  int leftRule;
  std::string_view title;
  int rightRule;
};

constexpr std::array<Heading, 4> headings = {{
    {21, " CONVERT ASCII FILE TO POSTSCRIPT ", 22},
    {21, " PRINT TEXT USING LASERPRINTER ", 22},
    {17, " SEND A POSTSCRIPT FILE TO LASERPRINTER", 17},
    {25, " RESETTING LASERPRINTER ", 25},
}};

void drawMenu(Session& session) {
  clearScreen(session);
  for (std::string_view line : menuLines) putLine(session, line);
}

// The menu is redrawn on a cleared screen right after an out-of-range answer,
// which would wipe the notice at once; it is shown again on row 25, below the
// menu, until the next valid choice. Row 25 is kept out of the text window
// meanwhile (it is inside it once an operation has run), so that the notice
// never scrolls with the answers or mixes with one that wraps. A transcript
// (of redirected output, or drawn on a terminal that gets no screen) already
// holds it below the answer, so it is not repeated there.
void showRangeNoticeBelowMenu(Session& session) {
  if (session.screenIsTranscript()) return;
  const int promptRow = session.screen.cursorRow();
  locate(session, ScreenModel::rows, 1);
  putText(session, rangeNotice);
  locate(session, promptRow, 1);
}

std::int16_t readMenuChoice(Session& session) {
  const int windowTop = session.screen.windowTop();
  const int windowBottom = session.screen.windowBottom();
  const bool noticeInsideWindow = windowBottom == ScreenModel::rows && !session.screenIsTranscript();
  bool outOfRange = false;
  for (;;) {
    if (outOfRange && noticeInsideWindow) setTextWindow(session, windowTop, ScreenModel::rows - 1);
    drawMenu(session);
    if (outOfRange) showRangeNoticeBelowMenu(session);
    const std::int16_t menuChoice = inputInteger(session, "Choice", true);
    if (menuChoice >= 1 && menuChoice <= 5) {
      if (outOfRange && noticeInsideWindow) setTextWindow(session, windowTop, windowBottom);
      return menuChoice;
    }
    putLine(session, rangeNotice);
    outOfRange = true;
  }
}

void drawHeading(Session& session, const Heading& heading) {
  putText(session, repeatChar(heading.leftRule, doubleLine));
  putText(session, heading.title);
  putLine(session, repeatChar(heading.rightRule, doubleLine));
}

}  // namespace

void runMainMenu(Session& session) {
  std::string inputFileName;
  clearScreen(session);
  std::int16_t menuChoice = 0;
  while (menuChoice != 5) {
    menuChoice = readMenuChoice(session);
    clearScreen(session);
    putLine(session, repeatChar(74, doubleLine));
    endLine(session);
    if (menuChoice != 5) {
      drawHeading(session, headings[static_cast<std::size_t>(menuChoice - 1)]);
      runMenuOperation(session, menuChoice, inputFileName);
    }
    setTextWindow(session, 1, 25);
  }
  clearScreen(session);
  closeChannel(session, {});
}

}  // namespace pagewerk
