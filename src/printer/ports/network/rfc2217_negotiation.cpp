/*
 * Brings a Telnet server with the COM port option to the printer line's settings and keeps track
 * of the modem lines it reports. start() offers the options, the server's consent to the COM port
 * option sends all settings at once, and their answers or a time-out settle the matter. handle()
 * drives this from parsed commands and tick() from the clock, both moving the same phase. A
 * mismatch in speed, data bits, parity or stop bits leaves a refusal text, as does a server that
 * never sent a Telnet command.
 */
#include "printer/ports/network/rfc2217_negotiation.hpp"

#include <algorithm>

#include "printer/ports/send_pacing.hpp"

namespace pagewerk {

namespace {

std::string optionRequest(std::uint8_t code, std::uint8_t option) {
  return {static_cast<char>(telnet::iac), static_cast<char>(code), static_cast<char>(option)};
}

// The value is escaped because a byte of 255 inside it would otherwise read as the start of a
// Telnet command and could end the message early.
std::string comPortMessage(std::uint8_t code, const std::string& value) {
  std::string message = optionRequest(telnet::sb, telnet::comPortOption);
  message += static_cast<char>(code);
  telnet::appendEscaped(message, value);
  message += static_cast<char>(telnet::iac);
  message += static_cast<char>(telnet::se);
  return message;
}

std::string byteValue(std::uint8_t value) { return std::string(1, static_cast<char>(value)); }

std::string bigEndian32(std::uint32_t value) {
  std::string bytes;
  for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>((value >> shift) & 0xFF);
  return bytes;
}

// Takes one-byte values as well as four-byte ones. For 9600 the bytes are 0, 0, 0x25, 0x80: 37
// after the third, then 37 * 256 + 128. Without the unsigned cast, 0x80 could be sign-extended and
// overwrite the higher bits with ones.
std::uint32_t fromBigEndian(const std::string& bytes) {
  std::uint32_t value = 0;
  for (char byte : bytes) value = (value << 8) | static_cast<unsigned char>(byte);
  return value;
}

// The settings whose answer is the value the server now runs its port with.
bool answersWithItsSetting(std::uint8_t code) {
  return code == comPort::setBaudRate || code == comPort::setDataSize || code == comPort::setParity ||
         code == comPort::setStopSize;
}

std::string parityName(std::uint32_t value) {
  switch (value) {
    case 1: return "none";
    case 2: return "odd";
    case 3: return "even";
    case 4: return "mark";
    case 5: return "space";
    default: return "unknown (" + std::to_string(value) + ")";
  }
}

std::string stopBitsName(std::uint32_t value) {
  switch (value) {
    case 1: return "1";
    case 2: return "2";
    case 3: return "1.5";
    default: return "unknown (" + std::to_string(value) + ")";
  }
}

// One line of at most 80 columns for the connection dialogue.
std::string refusalLine(std::uint8_t code, const std::string& asked, const std::string& answered) {
  const std::uint32_t want = fromBigEndian(asked), got = fromBigEndian(answered);
  const std::string lead = "The device server runs its port ";
  switch (code) {
    case comPort::setBaudRate:
      return lead + "at " + std::to_string(got) + " baud, not " + std::to_string(want) + ".";
    case comPort::setDataSize:
      return lead + "with " + std::to_string(got) + " data bits, not " + std::to_string(want) + ".";
    case comPort::setParity: return lead + "with parity " + parityName(got) + ", not " + parityName(want) + ".";
    // Only the four codes of answersWithItsSetting get here, so what remains is the stop size.
    default: return lead + "with " + stopBitsName(got) + " stop bits, not " + stopBitsName(want) + ".";
  }
}

}  // namespace

bool Rfc2217Negotiation::weOffer(std::uint8_t option) {
  return option == telnet::binaryOption || option == telnet::suppressGoAheadOption ||
         option == telnet::comPortOption;
}

// The COM port option is missing here on purpose of the roles: this side offers it, and a server
// offering to be the client of it is turned down with DONT.
bool Rfc2217Negotiation::weAccept(std::uint8_t option) {
  return option == telnet::binaryOption || option == telnet::suppressGoAheadOption;
}

std::string Rfc2217Negotiation::start(Clock::time_point now) {
  std::string offers;
  for (std::uint8_t option : {telnet::binaryOption, telnet::suppressGoAheadOption, telnet::comPortOption}) {
    offers += optionRequest(telnet::will, option);
    // Marked as wanted before any answer comes, so that answerOption takes the server's DO as the
    // reply to this offer and stays silent.
    ours_[option] = Side::wanted;
  }
  for (std::uint8_t option : {telnet::binaryOption, telnet::suppressGoAheadOption}) {
    offers += optionRequest(telnet::doOption, option);
    theirs_[option] = Side::wanted;
  }
  phase_ = Phase::offered;
  waitEnds_ = now + answerWait_;
  return offers;
}

// The option states follow the rules of RFC 1143 in their simplest form:
// an answer to our own request is not answered again, so neither side can
// start a loop of requests.
void Rfc2217Negotiation::answerOption(const TelnetCommand& command, std::string& replies) {
  const std::uint8_t option = command.option;
  const bool enable = command.code == telnet::doOption || command.code == telnet::will;
  const bool aboutUs = command.code == telnet::doOption || command.code == telnet::dont;
  // DO and DONT concern our side of an option, WILL and WONT the server's; the two are tracked
  // apart. Example: after our DO for binary, the server's WILL moves theirs_ from wanted to yes
  // with no reply, and a repeated WILL changes nothing. A DONT for an option that stood at yes is
  // confirmed once with WONT.
  Side& side = aboutUs ? ours_[option] : theirs_[option];
  const bool wanted = aboutUs ? weOffer(option) : weAccept(option);
  const std::uint8_t yes = aboutUs ? telnet::will : telnet::doOption;
  const std::uint8_t no = aboutUs ? telnet::wont : telnet::dont;
  if (enable) {
    if (side == Side::yes) return;
    if (!wanted) {
      replies += optionRequest(no, option);
      return;
    }
    if (side == Side::no) replies += optionRequest(yes, option);
    side = Side::yes;
  } else {
    if (side == Side::yes) replies += optionRequest(no, option);
    side = Side::no;
  }
}

void Rfc2217Negotiation::sendSettings(Clock::time_point now, std::string& replies) {
  requests_ = {
      {comPort::setBaudRate, bigEndian32(lineSpeed)},
      {comPort::setDataSize, byteValue(8)},
      {comPort::setParity, byteValue(comPort::parityNone)},
      {comPort::setStopSize, byteValue(comPort::oneStopBit)},
      {comPort::setControl, byteValue(comPort::hardwareFlowControl)},
      {comPort::setControl, byteValue(comPort::dtrOn)},
      {comPort::setControl, byteValue(comPort::rtsOn)},
      {comPort::setModemStateMask,
       byteValue(comPort::clearToSendBit | comPort::dataSetReadyBit | comPort::clearToSendChanged |
                 comPort::dataSetReadyChanged)},
  };
  for (const Request& request : requests_) replies += comPortMessage(request.code, request.value);
  phase_ = Phase::configuring;
  // The wait starts afresh and covers all the answers together. With a wait of 1000 ms and consent
  // after 300 ms, the set-up ends at 1300 ms at the latest.
  waitEnds_ = now + answerWait_;
}

void Rfc2217Negotiation::answerComPort(const std::string& payload) {
  if (payload.empty()) return;
  const auto code = static_cast<std::uint8_t>(payload[0]);
  const std::string value = payload.substr(1);
  // State reports answer no request and may come at any time, also after the set-up has settled;
  // the latest one replaces the one before.
  if (code == comPort::serverAnswer + comPort::notifyModemState) {
    if (value.size() != 1) return;
    const auto state = static_cast<std::uint8_t>(value[0]);
    reported_ = ModemLines{(state & comPort::clearToSendBit) != 0, (state & comPort::dataSetReadyBit) != 0};
    return;
  }
  // Keeps the subtraction below from wrapping round to a code that was never asked.
  if (code <= comPort::serverAnswer) return;
  // The three SET-CONTROL requests share a code: an answer is matched to the
  // first open request of its code, and to the one of its value when there is one.
  const std::uint8_t asked = code - comPort::serverAnswer;
  auto open = [&](const Request& request) { return !request.answered && request.code == asked; };
  auto same = std::find_if(requests_.begin(), requests_.end(),
                           [&](const Request& request) { return open(request) && request.value == value; });
  if (same == requests_.end()) same = std::find_if(requests_.begin(), requests_.end(), open);
  if (same == requests_.end()) return;
  same->answered = true;
  // A control request answered with another value is merely ticked off, but a differing port
  // setting would garble the print, so it ends the set-up without waiting for the rest. The first
  // mismatch keeps its text. One that arrives after the time-out still sets the refusal.
  if (answersWithItsSetting(asked) && same->value != value && refusal_.empty()) {
    refusal_ = refusalLine(asked, same->value, value);
    phase_ = Phase::settled;
  }
}

// A report counts only once the server has answered the mask request. Otherwise both lines read as
// on, since a server that reports no modem state would hold back transmission for good.
ModemLines Rfc2217Negotiation::modemLines() const {
  const bool maskAcknowledged = std::any_of(requests_.begin(), requests_.end(), [](const Request& request) {
    return request.code == comPort::setModemStateMask && request.answered;
  });
  if (maskAcknowledged && reported_) return *reported_;
  return ModemLines{true, true};
}

void Rfc2217Negotiation::settleIfDone() {
  if (phase_ != Phase::configuring) return;
  const bool allAnswered =
      std::all_of(requests_.begin(), requests_.end(), [](const Request& request) { return request.answered; });
  // The first state report is needed as well as the answers, so that sending does not begin on
  // assumed lines; if it never comes, tick() settles at the deadline.
  if (allAnswered && reported_) phase_ = Phase::settled;
}

void Rfc2217Negotiation::handle(const TelnetCommand& command, Clock::time_point now, std::string& replies) {
  heardTelnet_ = true;
  switch (command.kind) {
    case TelnetCommand::Kind::option:
      answerOption(command, replies);
      if (command.option == telnet::comPortOption && phase_ == Phase::offered) {
        // Our side's state is tested because the server may also send WILL for this option, which
        // leaves the offer open. The phase check above keeps a repeated DO from sending the
        // settings twice.
        if (ours_[telnet::comPortOption] == Side::yes) {
          comPortAccepted_ = true;
          sendSettings(now, replies);
        } else if (ours_[telnet::comPortOption] == Side::no) {
          phase_ = Phase::settled;  // a plain Telnet server: no modem lines to ask for
        }
      }
      break;
    case TelnetCommand::Kind::subnegotiation:
      if (command.option == telnet::comPortOption) answerComPort(command.payload);
      break;
    case TelnetCommand::Kind::other:
      break;
  }
  settleIfDone();
}

void Rfc2217Negotiation::tick(Clock::time_point now) {
  // A time-out is no refusal in itself: a server that has sent any Telnet command is accepted with
  // whatever settings it left unanswered.
  if (phase_ == Phase::settled || now < waitEnds_) return;
  if (!heardTelnet_) refusal_ = "no RFC 2217 answer from " + server_ + "; for a raw port use socket://";
  phase_ = Phase::settled;
}

std::optional<Rfc2217Negotiation::Clock::time_point> Rfc2217Negotiation::deadline() const {
  // With no deadline left, the caller need not wake for the negotiation again.
  if (phase_ == Phase::settled) return std::nullopt;
  return waitEnds_;
}

}  // namespace pagewerk
