// The Telnet parser: what a server sends, split into data and commands,
// whatever pieces the network delivers it in.
#include "printer/ports/network/telnet_parser.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>
#include "support/byte_values.hpp"

namespace pagewerk {
namespace {

using testing::bytes;

using Kind = TelnetCommand::Kind;

// Data and commands land in two separate outputs, so a case checks the order within each but not
// where a command stood between the data bytes.
struct Parsed {
  std::string data;
  std::vector<TelnetCommand> commands;
};

// One parser takes the whole stream, since a sequence cut between two pieces completes only if its
// state lasts from one feed to the next. The piece must be above zero or the loop never ends.
Parsed parseInPieces(const std::string& stream, std::size_t piece) {
  TelnetParser parser;
  Parsed parsed;
  for (std::size_t at = 0; at < stream.size(); at += piece) {
    // Each feed adds to what earlier ones left in both outputs; substr shortens the last piece to
    // what remains.
    parser.feed(std::string_view(stream).substr(at, piece), parsed.data, parsed.commands);
  }
  return parsed;
}

TEST(TelnetParser, DataAndCommandsApartInEveryPieceSize) {
  // The payload starts after option 44 and leaves out the closing 255, 240.
  const TelnetCommand modemState{Kind::subnegotiation, 250, 44, bytes({107, 0x30})};
  // Bytes of a dropped subnegotiation must show up in neither output, while the 'd' after it
  // proves that the parser has recovered.
  const struct {
    const char* name;
    std::string stream;
    std::string data;
    std::vector<TelnetCommand> commands;
  } cases[] = {
      {"plain data, the control bytes of a job included", bytes({'a', 13, 0, 4, 20, 26, 10}),
       bytes({'a', 13, 0, 4, 20, 26, 10}), {}},
      {"IAC IAC is one data byte 255", bytes({'x', 255, 255, 'y', 255, 255}), bytes({'x', 255, 'y', 255}), {}},
      {"option requests", bytes({255, 251, 3, 'a', 255, 254, 1, 255, 253, 44}), "a",
       {{Kind::option, 251, 3, {}}, {Kind::option, 254, 1, {}}, {Kind::option, 253, 44, {}}}},
      {"a subnegotiation, with IAC IAC undoubled inside",
       bytes({'<', 255, 250, 44, 101, 0, 0, 255, 255, 128, 255, 240, '>'}), "<>",
       {{Kind::subnegotiation, 250, 44, bytes({101, 0, 0, 255, 128})}}},
      {"the modem state between data", bytes({'o', 255, 250, 44, 107, 0x30, 255, 240, 'k'}), "ok", {modemState}},
      {"other commands: NOP, GA, a stray SE", bytes({255, 241, 'a', 255, 249, 255, 240}), "a",
       {{Kind::other, 241, 0, {}}, {Kind::other, 249, 0, {}}, {Kind::other, 240, 0, {}}}},
      {"a subnegotiation cut off by another command is dropped",
       bytes({255, 250, 44, 107, 0x30, 255, 251, 0, 'd'}), "d", {{Kind::option, 251, 0, {}}}},
      {"a subnegotiation longer than any COM port message is dropped whole",
       bytes({255, 250, 44}) + std::string(100, 'z') + bytes({255, 240, 'd'}), "d", {}},
  };
  for (const auto& c : cases) {
    // With pieces of 2, 'x' 255 255 'y' splits inside the pair; 1000 exceeds every stream here and
    // delivers it in one feed.
    for (std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{1000}}) {
      SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
      const Parsed parsed = parseInPieces(c.stream, piece);
      EXPECT_EQ(parsed.data, c.data);
      EXPECT_EQ(parsed.commands, c.commands);
    }
  }
}

// Six bytes with three 255s become nine; the 13, 0 pair gets no treatment of its own.
TEST(TelnetParser, EscapingDoublesOnly255) {
  std::string out;
  telnet::appendEscaped(out, bytes({255, 13, 0, 4, 255, 255}));
  EXPECT_EQ(out, bytes({255, 255, 13, 0, 4, 255, 255, 255, 255}));
  // And what is escaped reads back as itself.
  EXPECT_EQ(parseInPieces(out, 1).data, bytes({255, 13, 0, 4, 255, 255}));
}

}  // namespace
}  // namespace pagewerk
