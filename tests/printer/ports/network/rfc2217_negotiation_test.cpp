// The COM port set-up against the servers it meets: one that takes and
// answers everything, ser2net in front of a pseudo-terminal (as recorded
// from ser2net 4.3.11), a plain Telnet server, and one that stays silent.
#include "printer/ports/network/rfc2217_negotiation.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>
#include "support/byte_values.hpp"

namespace pagewerk {
namespace {

using testing::bytes;

using namespace std::chrono_literals;
using Clock = Rfc2217Negotiation::Clock;

std::string subnegotiation(std::initializer_list<int> payload) {
  return bytes({255, 250, 44}) + bytes(payload) + bytes({255, 240});
}

// The negotiation fed through the parser, as the port feeds it.
struct Server {
  Rfc2217Negotiation negotiation{1000ms, "printserver:2217"};
  TelnetParser parser;
  Clock::time_point start = Clock::now();
  std::string sent;  // everything the client sent

  Server() { sent = negotiation.start(start); }
  void says(const std::string& stream, std::chrono::milliseconds at) {
    std::string data;
    std::vector<TelnetCommand> commands;
    parser.feed(stream, data, commands);
    for (const auto& command : commands) negotiation.handle(command, start + at, sent);
    negotiation.tick(start + at);
  }
};

const std::string offers = bytes({255, 251, 0, 255, 251, 3, 255, 251, 44, 255, 253, 0, 255, 253, 3});
const std::string settings = subnegotiation({1, 0, 0, 0x25, 0x80}) + subnegotiation({2, 8}) +
                             subnegotiation({3, 1}) + subnegotiation({4, 1}) + subnegotiation({5, 3}) +
                             subnegotiation({5, 8}) + subnegotiation({5, 11}) + subnegotiation({11, 0x33});
const std::string agrees = bytes({255, 253, 0, 255, 251, 0, 255, 253, 3, 255, 251, 3, 255, 253, 44});
const std::string answersAll = subnegotiation({101, 0, 0, 0x25, 0x80}) + subnegotiation({102, 8}) +
                               subnegotiation({103, 1}) + subnegotiation({104, 1}) + subnegotiation({105, 3}) +
                               subnegotiation({105, 8}) + subnegotiation({105, 11}) + subnegotiation({111, 0x33});

TEST(Rfc2217Negotiation, OffersThenSettingsOnceTheComPortOptionIsTaken) {
  Server server;
  EXPECT_EQ(server.sent, offers);
  EXPECT_FALSE(server.negotiation.settled());
  server.says(agrees, 5ms);
  // Acknowledgements are not answered again; the settings follow at once.
  EXPECT_EQ(server.sent, offers + settings);
}

TEST(Rfc2217Negotiation, TheModemLinesOfAServerThatAnswersEverything) {
  const struct {
    const char* name;
    int state;
    ModemLines expected;
  } cases[] = {
      {"CTS and DSR on", 0x30, {true, true}},
      {"DSR off", 0x10, {true, false}},
      {"CTS off", 0x20, {false, true}},
      {"both off, carrier and ring on", 0xC0, {false, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Server server;
    server.says(agrees + answersAll, 5ms);
    EXPECT_FALSE(server.negotiation.settled()) << "settled before the modem state came";
    server.says(subnegotiation({107, c.state}), 10ms);
    EXPECT_TRUE(server.negotiation.settled());
    EXPECT_EQ(server.negotiation.modemLines().clearToSend, c.expected.clearToSend);
    EXPECT_EQ(server.negotiation.modemLines().dataSetReady, c.expected.dataSetReady);
    // A later change is followed.
    server.says(subnegotiation({107, 0x33}), 20ms);
    EXPECT_TRUE(server.negotiation.modemLines().bothOn());
  }
}

// ser2net in front of a pseudo-terminal: the state 0 comes unasked, the
// mask and DTR/RTS are never acknowledged. Its line carries data all the
// same, so it counts as a port without modem lines once the wait is over.
TEST(Rfc2217Negotiation, Ser2netInFrontOfAPseudoTerminalCountsAsAPortWithoutModemLines) {
  Server server;
  server.says(bytes({255, 251, 3, 255, 253, 3, 255, 251, 1, 255, 254, 1, 255, 253, 0, 255, 251, 0, 255, 253, 44}),
              2ms);
  server.says(bytes({255, 253, 3}) + subnegotiation({107, 0}), 3ms);
  server.says(subnegotiation({107, 0}) + subnegotiation({101, 0, 0, 0x25, 0x80}) + subnegotiation({102, 8}) +
                  subnegotiation({103, 1}) + subnegotiation({104, 1}) + subnegotiation({105, 3}),
              4ms);
  // Its WILL ECHO is refused once; nothing else is answered.
  EXPECT_EQ(server.sent, offers + bytes({255, 254, 1}) + settings);
  EXPECT_FALSE(server.negotiation.settled());
  server.says("", 1001ms);
  EXPECT_FALSE(server.negotiation.settled()) << "the wait runs from the settings sent";
  server.says("", 1002ms);
  EXPECT_TRUE(server.negotiation.settled());
  EXPECT_TRUE(server.negotiation.modemLines().bothOn());
}

TEST(Rfc2217Negotiation, ServersThatRefuseOrSayNothing) {
  {
    SCOPED_TRACE("a plain Telnet server refuses the COM port option: settled at once, lines on");
    Server server;
    server.says(bytes({255, 254, 44}), 5ms);
    EXPECT_TRUE(server.negotiation.settled());
    EXPECT_FALSE(server.negotiation.comPortAccepted());
    EXPECT_TRUE(server.negotiation.modemLines().bothOn());
    EXPECT_EQ(server.sent, offers);
  }
  {
    SCOPED_TRACE("a server that answers no offer speaks no Telnet: refused when the wait is over");
    Server server;
    server.says("", 999ms);
    EXPECT_FALSE(server.negotiation.settled());
    ASSERT_TRUE(server.negotiation.deadline());
    EXPECT_EQ(*server.negotiation.deadline(), server.start + 1000ms);
    server.says("", 1000ms);
    EXPECT_TRUE(server.negotiation.settled());
    EXPECT_EQ(server.negotiation.refusal(), "no RFC 2217 answer from printserver:2217; for a raw port use socket://");
  }
  {
    SCOPED_TRACE("a raw port's own bytes are no answer either");
    Server server;
    server.says("%%[ status: idle ]%%\r\n", 5ms);
    server.says("", 1000ms);
    EXPECT_NE(server.negotiation.refusal(), "");
  }
  {
    SCOPED_TRACE("a server that answers one offer and then nothing is a Telnet server: lines on");
    Server server;
    server.says(bytes({255, 253, 0}), 5ms);
    server.says("", 1005ms);
    EXPECT_TRUE(server.negotiation.settled());
    EXPECT_EQ(server.negotiation.refusal(), "");
    EXPECT_TRUE(server.negotiation.modemLines().bothOn());
  }
  {
    SCOPED_TRACE("requests for options it does not do are refused, once each request");
    Server server;
    server.says(bytes({255, 253, 24, 255, 251, 1, 255, 253, 24}), 5ms);
    EXPECT_EQ(server.sent, offers + bytes({255, 252, 24, 255, 254, 1, 255, 252, 24}));
  }
  {
    SCOPED_TRACE("an option it turns off after taking it is answered, an answer to that is not");
    Server server;
    server.says(agrees, 1ms);
    server.says(bytes({255, 252, 3, 255, 252, 3}), 2ms);
    EXPECT_EQ(server.sent, offers + settings + bytes({255, 254, 3}));
  }
}

// A server whose port runs otherwise says so in its answer's value; the
// answer's code alone does not make the setting taken.
TEST(Rfc2217Negotiation, AnAnswerWithAnotherValueRefusesTheSetUp) {
  const struct {
    const char* name;
    std::string answer;
    const char* refusal;
  } cases[] = {
      {"speed", subnegotiation({101, 0, 0, 0x01, 0x2C}), "The device server runs its port at 300 baud, not 9600."},
      {"data size", subnegotiation({102, 7}), "The device server runs its port with 7 data bits, not 8."},
      {"parity", subnegotiation({103, 3}), "The device server runs its port with parity even, not none."},
      {"stop size", subnegotiation({104, 2}), "The device server runs its port with 2 stop bits, not 1."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Server server;
    server.says(agrees, 1ms);
    server.says(c.answer, 2ms);
    EXPECT_TRUE(server.negotiation.settled()) << "no need to wait for the rest";
    EXPECT_EQ(server.negotiation.refusal(), c.refusal);
    // The other answers and the modem state, all agreeing, change nothing.
    server.says(answersAll + subnegotiation({107, 0x30}), 3ms);
    EXPECT_EQ(server.negotiation.refusal(), c.refusal);
  }
  Server agreeing;
  agreeing.says(agrees + answersAll + subnegotiation({107, 0x30}), 1ms);
  EXPECT_TRUE(agreeing.negotiation.settled());
  EXPECT_EQ(agreeing.negotiation.refusal(), "");
}

// The modem state is the server's word whenever it comes, once the server
// has taken the mask; without the mask taken, the lines count as on.
TEST(Rfc2217Negotiation, AModemStateReportedBeforeTheMaskIsTakenCountsOnceItIsTaken) {
  const std::string beforeMask = answersAll.substr(0, answersAll.size() - subnegotiation({111, 0x33}).size());
  {
    SCOPED_TRACE("DSR off reported, then the mask taken");
    Server server;
    server.says(agrees + beforeMask + subnegotiation({107, 0x10}), 1ms);
    EXPECT_FALSE(server.negotiation.settled()) << "settled before the mask was answered";
    server.says(subnegotiation({111, 0x33}), 2ms);
    EXPECT_TRUE(server.negotiation.settled());
    EXPECT_TRUE(server.negotiation.modemLines().clearToSend);
    EXPECT_FALSE(server.negotiation.modemLines().dataSetReady);
  }
  {
    SCOPED_TRACE("DSR off reported, the mask never taken");
    Server server;
    server.says(agrees + beforeMask + subnegotiation({107, 0x10}), 1ms);
    server.says("", 1002ms);
    EXPECT_TRUE(server.negotiation.settled());
    EXPECT_TRUE(server.negotiation.modemLines().bothOn());
  }
}

}  // namespace
}  // namespace pagewerk
