#pragma once
// Menu choice 4: asks the printer for its status, ends whatever job it is
// in, asks again, and shows what it answered.

namespace pagewerk {

class Session;

void resetPrinter(Session& session);

}  // namespace pagewerk
