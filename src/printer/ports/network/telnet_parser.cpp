/*
 * Splits incoming Telnet bytes into data and commands, one state at a time. An unfinished sequence
 * stays in the members between calls of feed, so one parser must be given one connection's bytes
 * in order. The byte after an IAC goes to command, which chooses the next state, except where it
 * continues or closes a subnegotiation. appendEscaped does the doubling for the opposite
 * direction.
 */
#include "printer/ports/network/telnet_parser.hpp"

namespace pagewerk {

void telnet::appendEscaped(std::string& out, std::string_view data) {
  for (char byte : data) {
    out += byte;
    // Where char is signed, byte 255 is -1 and would never equal iac without the cast.
    if (static_cast<std::uint8_t>(byte) == iac) out += byte;
  }
}

void TelnetParser::command(std::uint8_t byte, std::string& data, std::vector<TelnetCommand>& commands) {
  switch (byte) {
    case telnet::iac:
      data += static_cast<char>(byte);
      state_ = State::data;
      return;
    case telnet::will:
    case telnet::wont:
    case telnet::doOption:
    case telnet::dont:
      optionCode_ = byte;
      state_ = State::option;
      return;
    case telnet::sb:
      state_ = State::subnegotiationOption;
      return;
    default:
      // SE outside a subnegotiation ends nothing; it is a command like NOP.
      commands.push_back({TelnetCommand::Kind::other, byte, 0, {}});
      state_ = State::data;
      return;
  }
}

void TelnetParser::feed(std::string_view bytes, std::string& data, std::vector<TelnetCommand>& commands) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto byte = static_cast<std::uint8_t>(bytes[i]);
    switch (state_) {
      case State::data: {
        // The common case: a run of plain data taken whole.
        const std::size_t stop = bytes.find(static_cast<char>(telnet::iac), i);
        const std::size_t end = stop == std::string_view::npos ? bytes.size() : stop;
        data.append(bytes.substr(i, end - i));
        i = end;
        if (i < bytes.size()) {
          state_ = State::command;
          ++i;
        }
        // For 41 42 FF FB, the run is 41 42 and i has already moved past FF to FB, so the
        // increment at the bottom of the loop must be skipped.
        continue;
      }
      case State::command:
        command(byte, data, commands);
        break;
      case State::option:
        commands.push_back({TelnetCommand::Kind::option, optionCode_, byte, {}});
        state_ = State::data;
        break;
      case State::subnegotiationOption:
        pending_ = {TelnetCommand::Kind::subnegotiation, telnet::sb, byte, {}};
        // Cleared here because an overlong subnegotiation leaves it set when it ends.
        overlong_ = false;
        state_ = State::subnegotiation;
        break;
      case State::subnegotiation:
        if (byte == telnet::iac) {
          state_ = State::subnegotiationIac;
        } else if (pending_.payload.size() < telnet::longestSubnegotiation) {
          pending_.payload += static_cast<char>(byte);
        } else {
          // The 65th payload byte lands here; the message is then withheld at its SE, not
          // delivered cut short.
          overlong_ = true;
        }
        break;
      case State::subnegotiationIac:
        if (byte == telnet::iac) {
          if (pending_.payload.size() < telnet::longestSubnegotiation) {
            pending_.payload += static_cast<char>(byte);
          } else {
            overlong_ = true;
          }
          state_ = State::subnegotiation;
        } else if (byte == telnet::se) {
          if (!overlong_) commands.push_back(std::move(pending_));
          pending_ = {};
          state_ = State::data;
        } else {
          // A server that forgot IAC SE: the subnegotiation ends unfinished
          // and is dropped; what follows the IAC is a command of its own.
          pending_ = {};
          // The byte is not IAC here, and command sets a new state in every case: IAC WILL inside
          // a subnegotiation goes on to wait for WILL's option.
          command(byte, data, commands);
        }
        break;
    }
    ++i;
  }
}

}  // namespace pagewerk
