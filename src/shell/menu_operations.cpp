/*
 * Runs one menu choice, first asking for an input file where the operation reads one; the name
 * goes back through the caller's string.
 */
#include "shell/menu_operations.hpp"

#include "console/session.hpp"
#include "pages/convert_to_postscript.hpp"
#include "printer/print_text_file.hpp"
#include "printer/reset_printer.hpp"
#include "printer/send_postscript_file.hpp"
#include "shell/input_file_selection.hpp"

namespace pagewerk {

void runMenuOperation(Session& session, std::int16_t choice, std::string& inputFileName) {
  if (choice >= 1 && choice <= 3) {
    selectInputFile(session, inputFileName);
    // An empty name means the user gave up, so the operation is not started. Choice 4 skips this
    // and leaves the string untouched.
    if (inputFileName.empty()) return;
  }
  switch (choice) {
    case 1: convertToPostScript(session, inputFileName); break;
    case 2: printTextFile(session, inputFileName); break;
    case 3: sendPostScriptFile(session, inputFileName); break;
    case 4: resetPrinter(session); break;
    default: break;
  }
}

}  // namespace pagewerk
