/*
 * Pairs each change of the session's screen model with a present, so the terminal shows it before
 * the caller goes on.
 */
#include "console/screen/screen_output.hpp"

#include "console/session.hpp"

namespace pagewerk {

void clearScreen(Session& session) {
  session.screen.clearScreen();
  session.present();
}

void setTextWindow(Session& session, int top, int bottom) {
  session.screen.setTextWindow(top, bottom);
  session.present();
}

void locate(Session& session, int row, int column) {
  // A refused position raises its failure here, before the terminal is touched.
  session.screen.locate(row, column);
  session.present();
}

void putText(Session& session, std::string_view text) {
  session.screen.putText(text);
  session.present();
}

void putInteger(Session& session, std::int16_t value) {
  session.screen.putInteger(value);
  session.present();
}

void endLine(Session& session) {
  session.screen.endLine();
  session.present();
}

// Both changes reach the model before the one present, so the terminal is updated once per line.
void putLine(Session& session, std::string_view text) {
  session.screen.putText(text);
  session.screen.endLine();
  session.present();
}

}  // namespace pagewerk
