// The first serial port's address: a path stays a path; the two network
// forms are taken apart, and every malformed one is refused with a reason.
#include "printer/ports/printer_address.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace pagewerk {
namespace {

using Kind = PrinterAddress::Kind;

// 253 characters in four parts, the first three of 63.
const std::string longestHostName =
    std::string(63, 'a') + "." + std::string(63, 'b') + "." + std::string(63, 'c') + "." + std::string(61, 'd');

// Accepted settings, compared with the address they become. The scheme matches in either case,
// leading zeros in a port are dropped (009100 gives 9100), and an IPv6 host loses its brackets but
// keeps its % interface. The longest name has 63 + 63 + 63 + 61 characters and three dots, 253 in
// all; the row with one more dot at its end is still taken, so that dot does not count towards the
// limit.
TEST(PrinterAddress, PathsAndTheTwoNetworkForms) {
  const struct {
    std::string setting;
    // Kind, path, host and port, in that order. A path leaves host and port at "" and 0, a network
    // form leaves the path empty, and the comparison covers these unused values too.
    PrinterAddress expected;
  } cases[] = {
      {"/dev/ttyUSB0", {Kind::devicePath, "/dev/ttyUSB0", "", 0}},
      {"relative/com1", {Kind::devicePath, "relative/com1", "", 0}},
      // A colon alone does not make a URL of a path.
      {"/dev/serial/by-path/pci-0000:00:1f.3", {Kind::devicePath, "/dev/serial/by-path/pci-0000:00:1f.3", "", 0}},
      {"rfc2217://localhost:2217", {Kind::rfc2217, "", "localhost", 2217}},
      {"rfc2217://device-server.example.org:7000", {Kind::rfc2217, "", "device-server.example.org", 7000}},
      {"socket://127.0.0.1:9100", {Kind::rawTcp, "", "127.0.0.1", 9100}},
      {"socket://[::1]:9100", {Kind::rawTcp, "", "::1", 9100}},
      {"socket://[fe80::1:2]:1", {Kind::rawTcp, "", "fe80::1:2", 1}},
      {"socket://printer.:65535", {Kind::rawTcp, "", "printer.", 65535}},
      {"RFC2217://localhost:2217", {Kind::rfc2217, "", "localhost", 2217}},
      {"Socket://127.0.0.1:9100", {Kind::rawTcp, "", "127.0.0.1", 9100}},
      {"SOCKET://printer:009100", {Kind::rawTcp, "", "printer", 9100}},
      {"socket://printer:0000000000001", {Kind::rawTcp, "", "printer", 1}},
      {"socket://[fe80::1%eth0]:9100", {Kind::rawTcp, "", "fe80::1%eth0", 9100}},
      // The longest name and the longest part between dots the resolver takes.
      {"socket://" + longestHostName + ":9100", {Kind::rawTcp, "", longestHostName, 9100}},
      {"socket://" + longestHostName + ".:9100", {Kind::rawTcp, "", longestHostName + ".", 9100}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting);
    EXPECT_EQ(parsePrinterAddress(c.setting), c.expected);
  }
}

// The length rows separate the two limits. 64 characters in one part break only the limit of 63;
// four parts of 63 with three dots make 255 and break only the limit of 253. A single part of 300
// breaks both, and the message must then be the one about the whole name.
TEST(PrinterAddress, MalformedNetworkFormsAreRefusedWithTheirReason) {
  const struct {
    std::string setting;
    // Matched as a substring, so a row may pin a few words or a whole sentence.
    std::string reason;  // a piece of the message
  } cases[] = {
      {"rfc2217://localhost", "port is missing"},
      {"rfc2217://localhost:", "port is missing"},
      {"socket://:9100", "host is missing"},
      {"socket://host:0", "1 to 65535"},
      {"socket://host:65536", "1 to 65535"},
      {"socket://host:+80", "1 to 65535"},
      {"socket://host:9100/queue", "1 to 65535"},
      {"socket://::1:9100", "brackets"},
      {"socket://[::1:9100", "closing bracket"},
      {"socket://[::1]9100", "port is missing"},
      {"socket://[::g]:9100", "IPv6 address is not valid"},
      {"socket://[127.0.0.1]:9100", "IPv6 address is not valid"},
      {"socket://1.2.3:9100", "neither a host name nor an IPv4 address"},
      {"socket://256.1.1.1:9100", "neither a host name nor an IPv4 address"},
      {"socket://bad_name:9100", "neither a host name nor an IPv4 address"},
      {"socket://a..b:9100", "neither a host name nor an IPv4 address"},
      {"socket://-a.b:9100", "neither a host name nor an IPv4 address"},
      {"socket://" + std::string(64, 'a') + ":9100",
       "the part \"" + std::string(64, 'a') + "\" of the host name is 64 characters long; each part between dots "
       "has at most 63"},
      {"rfc2217://" + std::string(300, 'a') + ":2217", "the host name is 300 characters long; a host name has at most 253"},
      {"socket://" + std::string(63, 'a') + "." + std::string(63, 'b') + "." + std::string(63, 'c') + "." +
           std::string(63, 'd') + ":9100",
       "the host name is 255 characters long"},
      {"rfc2217:/localhost:2217", "only rfc2217://HOST:PORT and socket://HOST:PORT"},
      {"socket:localhost:9100", "only rfc2217://HOST:PORT and socket://HOST:PORT"},
      {"telnet://localhost:23", "only rfc2217://HOST:PORT and socket://HOST:PORT"},
      {"", "it is empty"},
      {"socket://host:70000", "the port 70000 is out of range: it must be from 1 to 65535"},
      {"socket://host:000", "the port 000 is out of range"},
      {"socket://host:1000000", "out of range"},
      {"socket://[fe80::1%]:9100", "interface after % is not valid"},
      {"socket://[fe80::1%e/th0]:9100", "interface after % is not valid"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting);
    // The try stands inside the loop so that a refusal ends only its own row. An exception of
    // another type is not caught here and ends the test with the remaining rows unchecked.
    try {
      parsePrinterAddress(c.setting);
      // Reached only when nothing was thrown; the failure is recorded without leaving the loop, so
      // later rows still run.
      ADD_FAILURE() << "taken";
    } catch (const std::invalid_argument& refused) {
      // On a mismatch the comparison alone would show mere positions, so the whole message is
      // printed with it.
      EXPECT_NE(std::string(refused.what()).find(c.reason), std::string::npos) << refused.what();
    }
  }
}

}  // namespace
}  // namespace pagewerk
