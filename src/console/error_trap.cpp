#include "console/error_trap.hpp"

#include "console/print_item_text.hpp"
#include "console/screen/screen_output.hpp"
#include "console/session.hpp"

namespace pagewerk {

void armErrorTrap(Session& session) { session.trap.armed = true; }
void disarmErrorTrap(Session& session) { session.trap.armed = false; }

std::string trapMessage(std::int16_t number) {
  const FailureRow* row = failureRow(number);
  if (row && !row->trapText.empty()) return std::string(row->trapText);
  return "Error number " + numberItemText(number) + " reported";
}

std::string fatalMessage(std::int16_t number) {
  const FailureRow* row = failureRow(number);
  if (row && !row->fatalText.empty()) return std::string(row->fatalText);
  return "Unprintable error";
}

void takeTrappedFailure(Session& session, const Failure& caught) {
  ErrorTrap& trap = session.trap;
  if (caught.kind() != Failure::Kind::failure || !trap.armed || trap.handlerActive) throw caught;
  trap.handlerActive = true;
  trap.lastError = caught.number();
  // A failure while the message is printed is not trapped: it leaves with
  // handlerActive still set and reaches the fatal report.
  putLine(session, trapMessage(caught.number()));
  trap.handlerActive = false;
}

}  // namespace pagewerk
