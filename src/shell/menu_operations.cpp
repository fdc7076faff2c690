#include "shell/menu_operations.hpp"

#include "console/session.hpp"

namespace pagewerk {

void runMenuOperation(Session& session, std::int16_t choice, std::string& inputFileName) {
  // The operations join here as they are built.
  (void)session;
  (void)choice;
  (void)inputFileName;
}

}  // namespace pagewerk
