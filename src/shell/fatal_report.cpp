#include "shell/fatal_report.hpp"

#include <cstdio>
#include <string_view>

#include "console/files/channels.hpp"
#include "console/error_trap.hpp"
#include "console/screen/screen_output.hpp"
#include "console/session.hpp"

namespace pagewerk {

namespace {

constexpr std::string_view moduleName = "PAGEWERK";

// The first group names the source file (a 16-bit FNV-1a fold of its base
// name), the second the line, so the same step always shows the same address.
std::uint16_t fileCode(std::string_view path) {
  const auto slash = path.find_last_of('/');
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  std::uint32_t hash = 2166136261u;
  for (char c : path) {
    hash ^= static_cast<std::uint8_t>(c);
    hash *= 16777619u;
  }
  return static_cast<std::uint16_t>((hash >> 16) ^ (hash & 0xFFFF));
}

void waitForAnyKey(Session& session) {
  // Keys still on their way (a repeating Ctrl-C) get a moment to arrive and
  // are dropped before the notice shows, so that a key pressed once the user
  // can read it always counts.
  session.clock.sleepUntil(session.clock.now() + Milliseconds(300));
  session.keyboard.discardTypeAhead();
  endLine(session);
  putText(session, "Hit any key to return to system");
  try {
    session.keyboard.waitForNewKey(std::nullopt);
  } catch (const Failure&) {
    // A signal or the end of input while waiting: the program ends anyway.
  }
  session.keyboard.discardTypeAhead();
  endLine(session);
}

}  // namespace

std::string failureLocation(const RaisedAt& where) {
  char text[16];
  std::snprintf(text, sizeof text, "%04X:%04X", fileCode(where.file_name()),
                static_cast<unsigned>(where.line() & 0xFFFF));
  return text;
}

std::string fatalReportLine(const Failure& failure) {
  return fatalMessage(failure.number()) + " in line 0 of module " + std::string(moduleName) + " at address " +
         failureLocation(failure.where());
}

void endAfter(Session& session, const Failure& ending) {
  try {
    switch (ending.kind()) {
      case Failure::Kind::failure:
        endLine(session);
        putLine(session, fatalReportLine(ending));
        break;
      case Failure::Kind::breakKey:
        session.keyboard.discardTypeAhead();
        session.screen.writeChars("*Break*");
        session.present();
        break;
      case Failure::Kind::endOfInput:
      case Failure::Kind::signal:
        break;
    }
  } catch (const Failure&) {
    // The screen cannot fail here in practice; whatever happens, close the files.
  }
  dropAllChannels(session);
  const bool mayWait = ending.kind() == Failure::Kind::failure || ending.kind() == Failure::Kind::breakKey;
  if (mayWait && !session.redirected()) {
    try {
      waitForAnyKey(session);
    } catch (const Failure&) {
    }
  }
}

}  // namespace pagewerk
