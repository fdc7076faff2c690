#include "printer/sending_screen.hpp"

#include <string>

#include "console/print_item_text.hpp"
#include "console/screen/screen_output.hpp"
#include "console/session.hpp"

namespace pagewerk {

namespace {

constexpr int doubleLine = 205;
constexpr int messageHeadingRow = 12;

// Writes a note on a row of its own outside the two windows, then puts the
// window and the cursor back: the job's echo and messages, and "*Break*"
// when the break key ends the job, go on where they were, never onto the
// note's row.
template <typename Write>
void noteOnRow(Session& session, int row, int column, Write write) {
  const ScreenModel::Place kept = session.screen.place();
  setTextWindow(session, row, row);
  locate(session, row, column);
  write();
  session.screen.returnTo(kept);
  session.present();
}

void startProgressLine(Session& session) {
  setTextWindow(session, progressWindowTop, progressWindowBottom);
  locate(session, progressWindowBottom, 1);
}

}  // namespace

void showSendingScreen(Session& session) {
  clearScreen(session);
  putText(session, repeatChar(20, doubleLine));
  putText(session, " BEING SENT TO PRINTER ");
  putText(session, repeatChar(20, doubleLine));
  endLine(session);
  locate(session, messageHeadingRow, 1);
  putText(session, repeatChar(30, doubleLine));
  putText(session, " MESSAGES FROM PRINTER ");
  endLine(session);
}

void echoSent(Session& session, std::string_view text) {
  startProgressLine(session);
  putLine(session, text);
}

void showLocaleEncoding(Session& session, std::string_view encodingName) {
  constexpr int noticeRow = 2;
  noteOnRow(session, noticeRow, 1, [&] {
    putText(session, "Text read as ");
    putText(session, encodingName);
    putText(session, ", the character set of the locale");
  });
}

void showCompression(Session& session, std::string_view name, std::optional<int> percent) {
  // In the place of the rule after " BEING SENT TO PRINTER ", which the
  // figure needs more than the row's look.
  constexpr int headingRow = 1;
  constexpr int afterHeading = 20 + 23 + 1;
  std::string text = "compressed (" + std::string(name) + ")";
  if (percent) text += " to " + std::to_string(*percent) + " %";
  // Blanks over a longer figure shown before; the row ends before column 80,
  // so that nothing scrolls.
  text.resize(79 - afterHeading + 1, ' ');
  noteOnRow(session, headingRow, afterHeading, [&] { putText(session, text); });
}

void echoPageEnd(Session& session) {
  startProgressLine(session);
  endLine(session);
  putLine(session, "************************showpage***********************");
}

}  // namespace pagewerk
