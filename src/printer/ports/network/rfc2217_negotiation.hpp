#pragma once
// The client side of the Telnet COM Port Control Option on a fresh
// connection: binary transmission both ways, suppress-go-ahead, the COM port
// option; then 9600 8N1, hardware flow control, DTR and RTS on, and
// notifications of CTS and DSR. Every answer is waited for a bounded time:
// a server that answers the offers but never acknowledges the settings, or
// never says how its modem lines stand, is taken for a port without modem
// lines (CTS and DSR on). One that answers none of the offers within the
// wait speaks no Telnet at all: a raw port, which would print the offers and
// find every byte 255 doubled, so the set-up is refused and says so. A server
// that answers the speed, data size, parity or stop size with a value other
// than the one asked for runs its port otherwise, and a printer there would
// print garbage: the set-up is refused, and says why. Pure:
// it is given the server's commands and the time, and hands back the bytes
// to send, so tests drive it without a network.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "printer/ports/line_buffers.hpp"
#include "printer/ports/network/telnet_parser.hpp"

namespace pagewerk {

namespace comPort {
// Client requests; the server answers each with the code plus 100.
inline constexpr std::uint8_t setBaudRate = 1;
inline constexpr std::uint8_t setDataSize = 2;
inline constexpr std::uint8_t setParity = 3;
inline constexpr std::uint8_t setStopSize = 4;
inline constexpr std::uint8_t setControl = 5;
inline constexpr std::uint8_t notifyModemState = 7;
inline constexpr std::uint8_t setModemStateMask = 11;
inline constexpr std::uint8_t serverAnswer = 100;

inline constexpr std::uint8_t parityNone = 1;
inline constexpr std::uint8_t oneStopBit = 1;
inline constexpr std::uint8_t hardwareFlowControl = 3;
inline constexpr std::uint8_t dtrOn = 8;
inline constexpr std::uint8_t rtsOn = 11;

inline constexpr std::uint8_t clearToSendBit = 0x10;
inline constexpr std::uint8_t dataSetReadyBit = 0x20;
inline constexpr std::uint8_t clearToSendChanged = 0x01;
inline constexpr std::uint8_t dataSetReadyChanged = 0x02;
}  // namespace comPort

class Rfc2217Negotiation {
 public:
  using Clock = std::chrono::steady_clock;

  // server names it in a refusal: HOST:PORT as the user gave it.
  Rfc2217Negotiation(std::chrono::milliseconds answerWait, std::string server)
      : answerWait_(answerWait), server_(std::move(server)) {}

  // The opening offers, sent as soon as the connection stands.
  std::string start(Clock::time_point now);
  // One command from the server; what it calls for is appended to replies.
  void handle(const TelnetCommand& command, Clock::time_point now, std::string& replies);
  // Looks at the clock: a wait that ran out settles what it waited for.
  void tick(Clock::time_point now);

  // The set-up is over: answered, refused, or waited out.
  bool settled() const { return phase_ == Phase::settled; }
  // When tick must next be called while not settled.
  std::optional<Clock::time_point> deadline() const;
  // The modem lines once settled: as the server last reported them, when it
  // took the mask; both on when it did not. A report that came before the
  // mask was taken counts too: it is the server's word on its lines, by the
  // mask it had then, and a server that takes the mask reports changes from
  // there on. A server that does not take it may never report again, so its
  // one report could hold a line off for good.
  ModemLines modemLines() const;
  // Settled because the server runs its port with other settings, or speaks
  // no Telnet: one line that says which; empty otherwise.
  const std::string& refusal() const { return refusal_; }
  // Whether the server took the COM port option (once settled).
  bool comPortAccepted() const { return comPortAccepted_; }

 private:
  enum class Phase { offered, configuring, settled };
  enum class Side { no, wanted, yes };
  struct Request {
    std::uint8_t code;
    std::string value;
    bool answered = false;
  };

  void answerOption(const TelnetCommand& command, std::string& replies);
  void sendSettings(Clock::time_point now, std::string& replies);
  void answerComPort(const std::string& payload);
  void settleIfDone();
  static bool weOffer(std::uint8_t option);
  static bool weAccept(std::uint8_t option);

  std::chrono::milliseconds answerWait_;
  std::string server_;
  Phase phase_ = Phase::offered;
  bool heardTelnet_ = false;  // any command at all from the server
  Clock::time_point waitEnds_{};
  Side ours_[256] = {};    // options this side does (WILL)
  Side theirs_[256] = {};  // options the server does (DO)
  std::vector<Request> requests_;
  std::optional<ModemLines> reported_;
  bool comPortAccepted_ = false;
  std::string refusal_;
};

}  // namespace pagewerk
