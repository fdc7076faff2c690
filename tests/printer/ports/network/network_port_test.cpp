// The network port against a loopback peer of the test's own: the raw byte
// stream, the Telnet COM port line with its escaping, the open bounded and
// broken off by the break key, a refused connection and a name that does
// not resolve, and a connection that goes away in the middle of a job.
#include "printer/ports/network/network_port.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "console/files/channels.hpp"
#include "printer/real_line_fixture.hpp"
#include "support/ending_of.hpp"
#include "support/failure_of.hpp"
#include "support/loopback_peer.hpp"
#include "support/byte_values.hpp"

namespace pagewerk {
namespace {

using testing::bytes;

using namespace std::chrono_literals;
using testing::failureOf;
using testing::LoopbackPeer;
using Protocol = NetworkPortFactory::Protocol;

std::string everyByte() {
  std::string all;
  for (int value = 0; value < 256; ++value) all += static_cast<char>(value);
  return all;
}

struct NetworkLine : testing::RealLineFixture {
  NetworkLine(Protocol protocol, std::uint16_t port, const std::string& host = "127.0.0.1")
      : testing::RealLineFixture(std::make_unique<NetworkPortFactory>(protocol, host, port)) {}
  double secondsSince(std::chrono::steady_clock::time_point start) const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  // Received bytes once count of them wait (bounded).
  std::string readWhenPending(int count) {
    const auto giveUp = std::chrono::steady_clock::now() + 5s;
    while (pendingBytes(session, 2) < count && std::chrono::steady_clock::now() < giveUp) {
      std::this_thread::sleep_for(10ms);
    }
    return readBytes(session, pendingBytes(session, 2), 2);
  }
};

// A device server that takes the COM port option and answers everything,
// CTS and DSR on.
const std::string serverAgrees = bytes({255, 253, 0, 255, 251, 0, 255, 253, 3, 255, 251, 3, 255, 253, 44});
const std::string serverAnswers =
    bytes({255, 250, 44, 101, 0, 0, 0x25, 0x80, 255, 240, 255, 250, 44, 102, 8, 255, 240, 255, 250, 44, 103, 1, 255,
           240, 255, 250, 44, 104, 1, 255, 240, 255, 250, 44, 105, 3, 255, 240, 255, 250, 44, 105, 8, 255, 240, 255,
           250, 44, 105, 11, 255, 240, 255, 250, 44, 111, 0x33, 255, 240, 255, 250, 44, 107, 0x30, 255, 240});
// What the client sends before any data: its offers, then the settings.
constexpr std::size_t offerBytes = 15;
constexpr std::size_t settingsBytes = 10 + 7 * 7;  // the speed takes four bytes, the rest one

TEST(NetworkPort, RawTcpCarriesEveryByteUnchangedBothWays) {
  LoopbackPeer peer;
  NetworkLine f(Protocol::rawTcp, peer.port());
  f.openLine();
  ASSERT_TRUE(peer.accept());
  putText(f.session, 2, everyByte());
  closeChannel(f.session, {2});
  EXPECT_EQ(peer.receiveUntilClosed(), everyByte()) << "everything queued goes out before the close";

  NetworkLine again(Protocol::rawTcp, peer.port());
  again.openLine();
  ASSERT_TRUE(peer.accept());
  peer.send("%%[ status: idle ]%%\r\n" + bytes({255, 0, 26}));
  EXPECT_EQ(again.readWhenPending(25), "%%[ status: idle ]%%\r\n" + bytes({255, 0, 26}));
  closeChannel(again.session, {2});
}

TEST(NetworkPort, Rfc2217DoublesByte255OutUndoublesItInAndKeepsCommandsOutOfTheData) {
  LoopbackPeer peer;
  std::string setUp;
  std::thread server([&] {
    if (!peer.accept()) return;
    setUp = peer.receive(offerBytes);
    peer.send(serverAgrees);
    setUp += peer.receive(settingsBytes);
    peer.send(serverAnswers);
  });
  NetworkLine f(Protocol::rfc2217, peer.port());
  f.openLine();
  server.join();
  EXPECT_EQ(setUp.size(), offerBytes + settingsBytes);
  EXPECT_EQ(setUp.substr(0, 3), bytes({255, 251, 0})) << "binary transmission offered first";

  // A job's control bytes and a CR go as they are; only 255 doubles.
  putText(f.session, 2, bytes({'a', 255, 13, 0, 4, 20, 26, 255, 255, 'z'}));
  const std::string onTheWire = peer.receive(12);
  EXPECT_EQ(onTheWire, bytes({'a', 255, 255, 13, 0, 4, 20, 26, 255, 255, 255, 255, 'z'}).substr(0, 12));
  EXPECT_EQ(onTheWire + peer.receive(1), bytes({'a', 255, 255, 13, 0, 4, 20, 26, 255, 255, 255, 255, 'z'}));

  // The printer's answer with commands and a modem-state report mixed in.
  peer.send("%%[ st" + bytes({255, 241, 255, 250, 44, 107, 0x30, 255, 240}) + "atus" + bytes({255, 255}) +
            bytes({255, 251, 1}) + " ]%%\r\n");
  EXPECT_EQ(f.readWhenPending(17), "%%[ status" + bytes({255}) + " ]%%\r\n");
  closeChannel(f.session, {2});
}

// A device server that takes the mask reports its port's lines: DSR off
// holds the open, CTS off holds the sending, each until it comes on.
TEST(NetworkPort, TheModemStateOfARfc2217ServerHoldsTheOpenAndTheSending) {
  LoopbackPeer peer;
  const std::string dsrOff = bytes({255, 250, 44, 107, 0x10, 255, 240});
  const std::string ctsOff = bytes({255, 250, 44, 107, 0x20, 255, 240});
  const std::string bothOn = bytes({255, 250, 44, 107, 0x30, 255, 240});
  std::thread server([&] {
    if (!peer.accept()) return;
    peer.receive(offerBytes);
    peer.send(serverAgrees);
    peer.receive(settingsBytes);
    // Every answer, then DSR off in place of the last report.
    peer.send(serverAnswers.substr(0, serverAnswers.size() - bothOn.size()) + dsrOff);
    std::this_thread::sleep_for(1500ms);
    peer.send(bothOn);
  });
  NetworkLine f(Protocol::rfc2217, peer.port());
  const auto start = std::chrono::steady_clock::now();
  f.openLine();
  server.join();
  EXPECT_GE(f.secondsSince(start), 1.4) << "opened while DSR was off";

  peer.send(ctsOff);
  std::this_thread::sleep_for(200ms);
  // The send waits for CTS; meanwhile the server sees nothing, then lets it go.
  std::string early;
  std::thread releaser([&] {
    early = peer.receive(4, 500ms);
    peer.send(bothOn);
  });
  const auto sending = std::chrono::steady_clock::now();
  putText(f.session, 2, "held");
  releaser.join();
  EXPECT_GE(f.secondsSince(sending), 0.4) << "the send did not wait for CTS";
  EXPECT_EQ(early, "") << "sent while CTS was off";
  EXPECT_EQ(peer.receive(4), "held");
  closeChannel(f.session, {2});
}

// A device server whose port runs at 300 baud answers so: the open does not
// go on to send a job the printer would print as garbage, it ends as a
// printer not there (24) at once, and the screen says why.
TEST(NetworkPort, AServerThatRunsItsPortAtAnotherSpeedIsNoLineForThePrinter) {
  LoopbackPeer peer;
  const std::string at300 = bytes({255, 250, 44, 101, 0, 0, 0x01, 0x2C, 255, 240});
  std::thread server([&] {
    if (!peer.accept()) return;
    peer.receive(offerBytes);
    peer.send(serverAgrees);
    peer.receive(settingsBytes);
    // Every other answer as asked, CTS and DSR on.
    peer.send(at300 + serverAnswers.substr(at300.size()));
  });
  NetworkLine f(Protocol::rfc2217, peer.port());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(failureOf([&] { f.openLine(); }), failure::deviceTimeout);
  server.join();
  EXPECT_LT(f.secondsSince(start), 3.0) << "the refusal is known at once";
  EXPECT_EQ(f.session.channels.find(2), nullptr);
  EXPECT_NE(f.terminal.text().find("The device server runs its port at 300 baud, not 9600."), std::string::npos)
      << f.terminal.text();
}

// A raw port named as rfc2217:// answers none of the offers: it would print
// them and every byte 255 of the job doubled. The open waits out the answer
// bound, says what the port is, and sends nothing more.
TEST(NetworkPort, ARawPortNamedAsRfc2217IsSaidSoAndGetsNoData) {
  LoopbackPeer peer;
  std::string received;
  std::thread server([&] {
    if (!peer.accept()) return;
    received = peer.receiveUntilClosed();
  });
  NetworkLine f(Protocol::rfc2217, peer.port());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(failureOf([&] { f.openLine(); }), failure::deviceTimeout);
  const double seconds = f.secondsSince(start);
  EXPECT_GE(seconds, 0.9) << "refused before the answer bound";
  EXPECT_LT(seconds, 3.0);
  EXPECT_EQ(f.session.channels.find(2), nullptr);
  const std::string said = "no RFC 2217 answer from 127.0.0.1:" + std::to_string(peer.port()) + "; for a raw port use socket://";
  EXPECT_NE(f.terminal.text().find(said), std::string::npos) << f.terminal.text();
  server.join();
  EXPECT_EQ(received, bytes({255, 251, 0, 255, 251, 3, 255, 251, 44, 255, 253, 0, 255, 253, 3}));
}

TEST(NetworkPort, ARefusedConnectionIsADeviceTimeoutAtOnceAndAnUnknownNameIsNoPort) {
  {
    NetworkLine f(Protocol::rawTcp, testing::refusingLoopbackPort());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(failureOf([&] { f.openLine(); }), failure::deviceTimeout);
    EXPECT_LT(f.secondsSince(start), 1.0) << "a refusal is known at once";
    EXPECT_EQ(f.session.channels.find(2), nullptr);
  }
  {
    NetworkLine f(Protocol::rfc2217, 2217, "no-such-printer.invalid");
    EXPECT_EQ(failureOf([&] { f.openLine(); }), failure::deviceUnavailable);
    EXPECT_EQ(f.session.channels.find(2), nullptr);
  }
}

TEST(NetworkPort, AConnectThatHangsEndsAfter5SecondsOrAtTheBreakKey) {
  testing::HangingConnects nobody;
  {
    NetworkLine f(Protocol::rawTcp, nobody.port());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(failureOf([&] { f.openLine(); }), failure::deviceTimeout);
    EXPECT_GE(f.secondsSince(start), 4.9);
    EXPECT_LT(f.secondsSince(start), 7.0);
  }
  {
    NetworkLine f(Protocol::rfc2217, nobody.port());
    f.terminal.type("\x03");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(testing::endingOf([&] { f.openLine(); }), Failure::Kind::breakKey);
    EXPECT_LT(f.secondsSince(start), 1.0);
    EXPECT_EQ(f.session.channels.find(2), nullptr);
  }
}

TEST(NetworkPort, AConnectionThatGoesAwayEndsEveryWaitAtOnce) {
  for (bool reset : {false, true}) {
    SCOPED_TRACE(reset ? "reset" : "closed");
    LoopbackPeer peer;
    NetworkLine f(Protocol::rawTcp, peer.port());
    f.openLine();
    ASSERT_TRUE(peer.accept());
    peer.send("last words");
    std::this_thread::sleep_for(100ms);
    peer.hangUp(reset);
    const auto start = std::chrono::steady_clock::now();
    // Sending until the port has noticed: the job's next bytes fail at once.
    std::int16_t failed = 0;
    for (int i = 0; i < 200 && failed == 0; ++i) {
      failed = failureOf([&] { putText(f.session, 2, std::string(100, 'x')); });
      std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(failed, failure::deviceTimeout);
    EXPECT_LT(f.secondsSince(start), 3.0) << "waited for a peer that cannot come back";
    // What came before the end is still there to read; then nothing will come.
    EXPECT_EQ(readBytes(f.session, pendingBytes(f.session, 2), 2), "last words");
    EXPECT_EQ(failureOf([&] { readBytes(f.session, 1, 2); }), failure::deviceIoError);
    const auto closing = std::chrono::steady_clock::now();
    closeChannel(f.session, {2});
    EXPECT_LT(f.secondsSince(closing), 1.0);
  }
}

// A peer that sends without pause: the port keeps no more of it than the
// serial line's 512-byte receive buffer, the overflow is the printer's
// "Communication-buffer overflow" (69), and the close is not held by it.
TEST(NetworkPort, AFloodingPeerFillsTheReceiveBufferAndNothingMore) {
  const struct {
    const char* name;
    Protocol protocol;
    std::string flood;  // sent again and again
  } floods[] = {
      {"zeros over socket://", Protocol::rawTcp, std::string(1 << 20, '\0')},
      {"data bytes 255 over rfc2217://", Protocol::rfc2217, std::string(1 << 20, '\xFF')},
  };
  for (const auto& flood : floods) {
    SCOPED_TRACE(flood.name);
    LoopbackPeer peer;
    std::atomic<bool> stop{false};
    std::thread server([&] {
      if (!peer.accept()) return;
      if (flood.protocol == Protocol::rfc2217) {
        peer.receive(offerBytes);
        peer.send(serverAgrees);
        peer.receive(settingsBytes);
        peer.send(serverAnswers);
      }
      // Several senders at once outrun any reader, as a peer sending from
      // /dev/zero does, so that the port never finds the socket empty.
      std::vector<std::thread> senders;
      for (int i = 0; i < 4; ++i) {
        senders.emplace_back([&] {
          try {
            while (!stop) peer.send(flood.flood);
          } catch (const std::runtime_error&) {
            // The program closed its end.
          }
        });
      }
      for (auto& sender : senders) sender.join();
    });
    NetworkLine f(flood.protocol, peer.port());
    f.openLine();
    const auto start = std::chrono::steady_clock::now();
    while (pendingBytes(f.session, 2) < 512 && f.secondsSince(start) < 5) std::this_thread::sleep_for(10ms);
    EXPECT_EQ(pendingBytes(f.session, 2), 512) << "what came did not reach the receive buffer";
    EXPECT_EQ(failureOf([&] { readBytes(f.session, 512, 2); }), failure::bufferOverflow);
    const auto closing = std::chrono::steady_clock::now();
    closeChannel(f.session, {2});
    EXPECT_LT(f.secondsSince(closing), 2.0) << "the close waited for the flood";
    stop = true;
    peer.hangUp(true);
    server.join();
  }
}

// A server that never reads and keeps asking for options: the port's
// answers to it are dropped once a few wait, instead of piling up.
TEST(NetworkPort, AnswersToAServerThatTakesNothingDoNotPileUp) {
  LoopbackPeer peer;
  peer.shrinkReceiveBuffer(2048);
  constexpr std::size_t asked = 64u << 20;
  std::thread server([&] {
    if (!peer.accept()) return;
    std::string requests;
    for (int i = 0; i < 65536 / 3; ++i) requests += bytes({255, 251, 1});  // WILL ECHO, to be refused
    for (std::size_t sent = 0; sent < asked; sent += requests.size()) peer.send(requests);
  });
  NetworkLine f(Protocol::rfc2217, peer.port());
  f.openLine();
  server.join();
  std::this_thread::sleep_for(500ms);
  // Only now does the server read: whatever the port kept for it arrives.
  const std::string answers = peer.receive(asked, 1500ms);
  EXPECT_LT(answers.size(), 16u << 20) << "the answers to " << asked / 3 << " requests piled up";
  EXPECT_EQ(answers.substr(0, 3), bytes({255, 251, 0})) << "the offers still went first";
  closeChannel(f.session, {2});
}

// A server that accepts and closes at once has nothing behind its port yet:
// over either protocol the open ends with 24 (the retry dialogue), never a
// job that fails after its first byte.
TEST(NetworkPort, AServerThatAcceptsAndClosesAtOnceIsAPrinterNotThereYet) {
  for (const Protocol protocol : {Protocol::rawTcp, Protocol::rfc2217}) {
    SCOPED_TRACE(protocol == Protocol::rawTcp ? "socket://" : "rfc2217://");
    LoopbackPeer peer;
    std::thread server([&] {
      if (peer.accept()) peer.hangUp(false);
    });
    NetworkLine f(protocol, peer.port());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(failureOf([&] { f.openLine(); }), failure::deviceTimeout);
    server.join();
    EXPECT_LT(f.secondsSince(start), 2.0);
    EXPECT_EQ(f.session.channels.find(2), nullptr);
  }
}

}  // namespace
}  // namespace pagewerk
