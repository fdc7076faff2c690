#include "shell/menu_operations.hpp"

#include "console/session.hpp"
#include "shell/input_file_selection.hpp"

namespace pagewerk {

void runMenuOperation(Session& session, std::int16_t choice, std::string& inputFileName) {
  if (choice >= 1 && choice <= 3) {
    selectInputFile(session, inputFileName);
    if (inputFileName.empty()) return;
  }
  // The operations join here as they are built.
}

}  // namespace pagewerk
