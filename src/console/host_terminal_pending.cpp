// Placeholder until the host terminals are built.
#include "console/host_terminal.hpp"

#include <cstdio>

namespace pagewerk {

namespace {
class PendingTerminal final : public Terminal {
 public:
  void present(const ScreenModel&) override {}
  // Answers at once whatever the time point, so a caller waiting for a key sees the end of input
  // instead of blocking.
  std::optional<KeyEvent> readKey(std::optional<TimePoint>) override {
    return KeyEvent::special(KeyCode::endOfInput);
  }
  bool inputRedirected() const override { return true; }
  bool outputRedirected() const override { return true; }
};
}  // namespace

std::unique_ptr<Terminal> openHostTerminal() { return std::make_unique<PendingTerminal>(); }

}  // namespace pagewerk
