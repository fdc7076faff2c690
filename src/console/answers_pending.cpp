// Placeholder until the line editor is built.
#include "console/answers.hpp"

#include "console/failure.hpp"
#include "console/session.hpp"

namespace pagewerk {

std::int16_t inputInteger(Session& session, std::string_view, bool) {
  session.keyboard.nextKey();
  return 5;
}
std::string inputString(Session&, std::string_view, bool) { return {}; }
std::string readLine(Session&, std::string_view) { return {}; }
void pause(Session&, std::int32_t) {}

}  // namespace pagewerk
