// The backend's device URIs: every form of the printer line after
// "pagewerk:", the password in the query, and every malformed one refused
// with a reason that never shows the password.
#include "shell/cups/device_uri.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace pagewerk {
namespace {

using Kind = PrinterAddress::Kind;

TEST(DeviceUri, TheFormsOfThePrinterLine) {
  const struct {
    std::string uri;
    PrinterAddress address;
    // Optional text rather than a number, so a URI without a password (nullopt) stays distinct
    // from one whose password is "0".
    std::optional<std::string> password;
    // The URI without its query but otherwise as given: "%20" stays encoded here although
    // address.path holds the blank, and an IPv6 host keeps its brackets.
    std::string shown;
  } cases[] = {
      {"pagewerk:/dev/ttyUSB0", {Kind::devicePath, "/dev/ttyUSB0", "", 0}, std::nullopt, "pagewerk:/dev/ttyUSB0"},
      {"pagewerk:/dev/serial/by-path/pci-0000:00:1f.3-port0",
       {Kind::devicePath, "/dev/serial/by-path/pci-0000:00:1f.3-port0", "", 0}, std::nullopt,
       "pagewerk:/dev/serial/by-path/pci-0000:00:1f.3-port0"},
      // What discovery writes for a name with a blank in it comes back whole.
      {"pagewerk:/dev/serial/by-id/usb-Acme%20Printer%3F-port0",
       {Kind::devicePath, "/dev/serial/by-id/usb-Acme Printer?-port0", "", 0}, std::nullopt,
       "pagewerk:/dev/serial/by-id/usb-Acme%20Printer%3F-port0"},
      {"pagewerk:rfc2217://127.0.0.1:2217", {Kind::rfc2217, "", "127.0.0.1", 2217}, std::nullopt,
       "pagewerk:rfc2217://127.0.0.1:2217"},
      {"pagewerk:socket://[::1]:9100?password=4711", {Kind::rawTcp, "", "::1", 9100}, "4711",
       "pagewerk:socket://[::1]:9100"},
      {"pagewerk:/dev/ttyACM0?password=0", {Kind::devicePath, "/dev/ttyACM0", "", 0}, "0", "pagewerk:/dev/ttyACM0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uri);
    const DeviceUri device = parseDeviceUri(c.uri);
    EXPECT_EQ(device.address, c.address);
    EXPECT_EQ(device.password, c.password);
    EXPECT_EQ(device.shown, c.shown);
  }
}

TEST(DeviceUri, MalformedOnesAreRefusedWithTheirReasonAndNoPassword) {
  const struct {
    std::string uri;
    std::string reason;  // a piece of the message
  } cases[] = {
      {"serial:/dev/ttyUSB1", "begins with \"pagewerk:\""},
      {"pagewerk:", "names no printer line"},
      {"pagewerk:ttyUSB0", "absolute device path"},
      {"pagewerk:///dev/ttyUSB0", "follows \"pagewerk:\" directly"},
      {"pagewerk:socket://127.0.0.1", "port is missing"},
      {"pagewerk:ipp://printer:631", "only rfc2217://HOST:PORT and socket://HOST:PORT"},
      {"pagewerk:/dev/tty%4", "two hexadecimal digits"},
      {"pagewerk:/dev/tty%00", "zero byte"},
      {"pagewerk:/dev/ttyUSB0?baud=19200", "?password=DIGITS"},
      {"pagewerk:/dev/ttyUSB0?password=12a45", "decimal digits"},
      {"pagewerk:/dev/ttyUSB0?password=1234567890", "at most 9"},
      {"pagewerk:socket://127.0.0.1:9100?password=", "decimal digits"},
      {"pagewerk:socket://127.0.0.1:9100?password=1) exitserver", "decimal digits"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uri);
    try {
      parseDeviceUri(c.uri);
      // Reached only when the parser returned. The failure is not fatal, so the remaining rows
      // still run; an exception of another type would leave the loop and end the test.
      ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& refusal) {
      const std::string message = refusal.what();
      EXPECT_NE(message.find(c.reason), std::string::npos) << message;
      const std::string key = "?password=";
      const auto given = c.uri.find(key);
      // An empty password is skipped because find("") matches at position 0 of every message,
      // which would report a leak where nothing was given.
      if (given != std::string::npos && given + key.size() < c.uri.size()) {
        EXPECT_EQ(message.find(c.uri.substr(given + key.size())), std::string::npos) << message;
      }
    }
    // Checked after the refusal, so cutting off the query has to work on malformed URIs too, not
    // just on those the parser accepts.
    EXPECT_EQ(uriWithoutQuery(c.uri).find('?'), std::string::npos);
  }
}

TEST(DeviceUri, EncodedPathsReadBackAsThemselves) {
  // The third path holds characters with a meaning of their own in a URI. Its "%" must be encoded
  // as well, or the "%e" would read as a broken escape on the way back. The last path ends in the
  // two UTF-8 bytes C3 A9.
  for (const std::string path : {"/dev/ttyUSB0", "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1-if00-port0",
                                 "/dev/serial/by-id/a b?c#d%e\"f", "/dev/\xc3\xa9"}) {
    SCOPED_TRACE(path);
    const std::string encoded = encodedDevicePath(path);
    // "%" is left out of this set because the encoding itself writes it; the round trip below
    // covers it.
    EXPECT_EQ(encoded.find_first_of(" ?#\"\x80\xc3"), std::string::npos) << encoded;
    EXPECT_EQ(parseDeviceUri("pagewerk:" + encoded).address.path, path);
  }
}

}  // namespace
}  // namespace pagewerk
