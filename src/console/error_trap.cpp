#include "console/error_trap.hpp"

#include "console/print_item_text.hpp"
#include "console/screen/screen_output.hpp"
#include "console/session.hpp"

namespace pagewerk {

void armErrorTrap(Session& session) { session.trap.armed = true; }
void disarmErrorTrap(Session& session) { session.trap.armed = false; }

std::string trapMessage(std::int16_t number) {
  switch (number) {
    case failure::deviceTimeout: return "Device Timeout";
    case failure::badFileNameOrNumber:
    case failure::badFileName: return "Bad file name";
    case failure::diskNotReady: return "Drive not ready";
    case failure::fileNotFound:
    case failure::pathNotFound: return "File not found";
    default: return "Error number " + numberItemText(number) + " reported";
  }
}

namespace {
struct FatalText {
  std::int16_t number;
  const char* text;
};
constexpr FatalText fatalTexts[] = {
    {5, "Illegal function call"},
    {6, "Overflow"},
    {7, "Out of memory"},
    {14, "Out of string space"},
    {24, "Device timeout"},
    {25, "Device fault"},
    {27, "Out of paper"},
    {52, "Bad file name or number"},
    {53, "File not found"},
    {54, "Bad file mode"},
    {55, "File already open"},
    {57, "Device I/O error"},
    {61, "Disk full"},
    {62, "Input past end of file"},
    {64, "Bad file name"},
    {67, "Too many files"},
    {68, "Device unavailable"},
    {69, "Communication-buffer overflow"},
    {70, "Permission denied"},
    {71, "Disk not ready"},
    {72, "Disk-media error"},
    {75, "Path/File access error"},
    {76, "Path not found"},
};
}  // namespace

std::string fatalMessage(std::int16_t number) {
  for (const FatalText& entry : fatalTexts) {
    if (entry.number == number) return entry.text;
  }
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
