/*
 * Runs the main menu inside one try block, so that a Failure and an exhausted heap both reach
 * endAfter as a Failure object.
 */
#include "shell/program.hpp"

#include <new>

#include "console/session.hpp"
#include "shell/fatal_report.hpp"
#include "shell/main_menu.hpp"

namespace pagewerk {

int runProgram(Session& session) {
  try {
    runMainMenu(session);
  } catch (const Failure& ending) {
    endAfter(session, ending);
  } catch (const std::bad_alloc&) {
    endAfter(session, Failure(Failure::Kind::failure, failure::outOfMemory, RaisedAt::current()));
  }
  return 0;
}

}  // namespace pagewerk
