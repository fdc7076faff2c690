#pragma once
// Where the first serial port is: a host device path, a serial port on a
// device server (rfc2217://HOST:PORT) or a raw TCP byte stream
// (socket://HOST:PORT). HOST is a name, an IPv4 address or an IPv6 address
// in brackets; the port is required. Pure, so that a value can be refused
// at start, before anything is opened.

#include <cstdint>
#include <string>
#include <string_view>

namespace pagewerk {

struct PrinterAddress {
  enum class Kind { devicePath, rfc2217, rawTcp };
  Kind kind = Kind::devicePath;
  std::string path;  // devicePath
  std::string host;  // the others: without the brackets of an IPv6 address
  std::uint16_t port = 0;
  bool operator==(const PrinterAddress&) const = default;
};

// Throws std::invalid_argument saying what is wrong with a value that has
// the form of a URL but not one of the two above.
PrinterAddress parsePrinterAddress(std::string_view setting);

}  // namespace pagewerk
