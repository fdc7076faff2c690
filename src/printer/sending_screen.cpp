#include "printer/sending_screen.hpp"

#include "console/print_item_text.hpp"
#include "console/screen/screen_output.hpp"

namespace pagewerk {

namespace {

constexpr int doubleLine = 205;
constexpr int messageHeadingRow = 12;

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
  setTextWindow(session, noticeRow, noticeRow);
  locate(session, noticeRow, 1);
  putText(session, "Text read as ");
  putText(session, encodingName);
  putText(session, ", the character set of the locale");
}

void echoPageEnd(Session& session) {
  startProgressLine(session);
  endLine(session);
  putLine(session, "************************showpage***********************");
}

}  // namespace pagewerk
