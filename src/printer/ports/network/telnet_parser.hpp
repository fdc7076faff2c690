#pragma once
// What a Telnet server sends, taken apart: data bytes (an IAC IAC pair is
// one data byte 255), option requests (IAC WILL/WONT/DO/DONT option),
// subnegotiations (IAC SB option ... IAC SE, with IAC IAC undoubled inside)
// and the other commands. It is fed whatever the network delivered, in
// pieces of any size, and keeps its place between pieces. Pure: it sees only
// the bytes given to it, so it can be driven by a fuzzer.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pagewerk {

namespace telnet {
inline constexpr std::uint8_t iac = 255;
inline constexpr std::uint8_t dont = 254;
inline constexpr std::uint8_t doOption = 253;
inline constexpr std::uint8_t wont = 252;
inline constexpr std::uint8_t will = 251;
inline constexpr std::uint8_t sb = 250;
inline constexpr std::uint8_t se = 240;

inline constexpr std::uint8_t binaryOption = 0;
inline constexpr std::uint8_t suppressGoAheadOption = 3;
inline constexpr std::uint8_t comPortOption = 44;

// A subnegotiation longer than this is no COM port message: its rest is
// skipped up to its IAC SE, so a server cannot make the parser hold an
// unbounded amount.
inline constexpr std::size_t longestSubnegotiation = 64;

// Appends data to out with every byte 255 doubled, as the data stream wants.
void appendEscaped(std::string& out, std::string_view data);
}  // namespace telnet

struct TelnetCommand {
  enum class Kind { option, subnegotiation, other };
  Kind kind = Kind::other;
  // option: WILL, WONT, DO or DONT; other: the command byte (NOP, GA, ...).
  std::uint8_t code = 0;
  // option and subnegotiation: the option it is about.
  std::uint8_t option = 0;
  // subnegotiation: what came between the option and IAC SE.
  std::string payload;
  bool operator==(const TelnetCommand&) const = default;
};

class TelnetParser {
 public:
  // Appends the data bytes of `bytes` to data and its commands to commands,
  // both in the order they came.
  void feed(std::string_view bytes, std::string& data, std::vector<TelnetCommand>& commands);

 private:
  enum class State { data, command, option, subnegotiationOption, subnegotiation, subnegotiationIac };
  void command(std::uint8_t byte, std::string& data, std::vector<TelnetCommand>& commands);

  State state_ = State::data;
  std::uint8_t optionCode_ = 0;
  TelnetCommand pending_;
  bool overlong_ = false;
};

}  // namespace pagewerk
