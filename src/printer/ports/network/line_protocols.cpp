#include "printer/ports/network/line_protocol.hpp"
#include "printer/ports/network/rfc2217_negotiation.hpp"
#include "printer/ports/network/telnet_parser.hpp"

namespace pagewerk {

namespace {

// A raw port says nothing of itself, so it counts as ready once the
// connection has stood a moment: a server that accepts and closes at once
// (a port with nothing behind it yet) is then a printer not there yet, as it
// is over RFC 2217, and not a job that fails after its first byte.
constexpr std::chrono::milliseconds rawSettling{200};

class RawTcpProtocol final : public LineProtocol {
 public:
  std::string opening(Clock::time_point now) override {
    readyAt_ = now + rawSettling;
    now_ = now;
    return {};
  }
  void received(std::string_view bytes, Clock::time_point, std::string& data, std::string&) override {
    data.append(bytes);
  }
  void encode(std::string_view data, std::string& out) override { out.append(data); }
  void tick(Clock::time_point now) override { now_ = now; }
  std::optional<Clock::time_point> deadline() const override {
    if (now_ >= readyAt_) return std::nullopt;
    return readyAt_;
  }
  std::optional<ModemLines> modemLines() const override {
    if (now_ < readyAt_) return std::nullopt;
    return ModemLines{true, true};
  }

 private:
  Clock::time_point readyAt_{};
  Clock::time_point now_{};
};

class Rfc2217Protocol final : public LineProtocol {
 public:
  Rfc2217Protocol(std::chrono::milliseconds answerWait, std::string server)
      : negotiation_(answerWait, std::move(server)) {}

  std::string opening(Clock::time_point now) override { return negotiation_.start(now); }
  void received(std::string_view bytes, Clock::time_point now, std::string& data, std::string& replies) override {
    commands_.clear();
    parser_.feed(bytes, data, commands_);
    for (const TelnetCommand& command : commands_) negotiation_.handle(command, now, replies);
  }
  // Binary transmission: a carriage return goes as itself, only 255 doubles.
  void encode(std::string_view data, std::string& out) override { telnet::appendEscaped(out, data); }
  void tick(Clock::time_point now) override { negotiation_.tick(now); }
  std::optional<Clock::time_point> deadline() const override { return negotiation_.deadline(); }
  std::optional<ModemLines> modemLines() const override {
    if (!negotiation_.settled() || !negotiation_.refusal().empty()) return std::nullopt;
    return negotiation_.modemLines();
  }
  std::string refusal() const override { return negotiation_.refusal(); }

 private:
  TelnetParser parser_;
  Rfc2217Negotiation negotiation_;
  std::vector<TelnetCommand> commands_;
};

}  // namespace

std::unique_ptr<LineProtocol> rawTcpProtocol() { return std::make_unique<RawTcpProtocol>(); }

std::unique_ptr<LineProtocol> rfc2217Protocol(std::chrono::milliseconds answerWait, std::string server) {
  return std::make_unique<Rfc2217Protocol>(answerWait, std::move(server));
}

}  // namespace pagewerk
