// The Telnet parser over what a server may send. Two readings of the input:
// as raw server bytes, where it must never crash and must give the same
// data and commands whatever pieces the network cuts the stream into; and
// as a list of items (data bytes, option requests, subnegotiations, other
// commands) that is encoded as a server would, where every data byte must
// come out exactly once, in order, with no byte of a command among them,
// and every command must come out as it was sent.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "printer/ports/network/telnet_parser.hpp"

namespace {

using namespace pagewerk;

void check(bool condition) {
  if (!condition) std::abort();
}

struct Parsed {
  std::string data;
  std::vector<TelnetCommand> commands;
};

// Feeds the stream in pieces whose sizes come from `cuts` (1 to 16 bytes).
Parsed parse(const std::string& stream, const std::string& cuts) {
  TelnetParser parser;
  Parsed parsed;
  std::size_t at = 0;
  for (std::size_t i = 0; at < stream.size(); ++i) {
    const std::size_t piece = cuts.empty() ? stream.size() : 1 + static_cast<std::uint8_t>(cuts[i % cuts.size()]) % 16;
    parser.feed(std::string_view(stream).substr(at, piece), parsed.data, parsed.commands);
    at += piece;
  }
  return parsed;
}

void rawServerBytes(const std::string& input) {
  const Parsed whole = parse(input, "");
  const Parsed cut = parse(input, input);
  check(whole.data == cut.data);
  check(whole.commands == cut.commands);
  check(whole.data.size() <= input.size());
  for (const TelnetCommand& command : whole.commands) check(command.payload.size() <= telnet::longestSubnegotiation);
}

void encodedItems(const std::string& input) {
  std::string stream;
  Parsed expected;
  std::size_t i = 0;
  auto next = [&]() -> std::uint8_t { return i < input.size() ? static_cast<std::uint8_t>(input[i++]) : 0; };
  while (i < input.size()) {
    const std::uint8_t item = next();
    switch (item % 4) {
      case 0: {  // a data byte, 255 included
        const char byte = static_cast<char>(next());
        expected.data += byte;
        telnet::appendEscaped(stream, std::string(1, byte));
        break;
      }
      case 1: {  // WILL, WONT, DO or DONT
        const std::uint8_t verb = static_cast<std::uint8_t>(telnet::will + (item / 4) % 4);
        const std::uint8_t option = next();
        stream += static_cast<char>(telnet::iac);
        stream += static_cast<char>(verb);
        stream += static_cast<char>(option);
        expected.commands.push_back({TelnetCommand::Kind::option, verb, option, {}});
        break;
      }
      case 2: {  // a subnegotiation whose payload may hold 255
        const std::uint8_t option = next();
        std::string payload;
        for (std::size_t length = (item / 4) % (telnet::longestSubnegotiation + 1); length > 0; --length) {
          payload += static_cast<char>(next());
        }
        stream += static_cast<char>(telnet::iac);
        stream += static_cast<char>(telnet::sb);
        stream += static_cast<char>(option);
        telnet::appendEscaped(stream, payload);
        stream += static_cast<char>(telnet::iac);
        stream += static_cast<char>(telnet::se);
        expected.commands.push_back({TelnetCommand::Kind::subnegotiation, telnet::sb, option, payload});
        break;
      }
      default: {  // NOP, data mark, break, ..., GA (241 to 249)
        const std::uint8_t code = static_cast<std::uint8_t>(241 + (item / 4) % 9);
        stream += static_cast<char>(telnet::iac);
        stream += static_cast<char>(code);
        expected.commands.push_back({TelnetCommand::Kind::other, code, 0, {}});
        break;
      }
    }
  }
  const Parsed parsed = parse(stream, input);
  check(parsed.data == expected.data);
  check(parsed.commands == expected.commands);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] & 1) {
    encodedItems(input);
  } else {
    rawServerBytes(input);
  }
  return 0;
}
