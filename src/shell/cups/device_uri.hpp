#pragma once
// The device URI a CUPS queue names the printer by: "pagewerk:" followed by
// any form PAGEWERK_COM1 takes (a device path, rfc2217://HOST:PORT,
// socket://HOST:PORT), with an optional query "?password=DIGITS" for the
// printer's job-server password. CUPS keeps device URIs readable by root
// only, so the password may live there; it never appears in a message. Pure.

#include <optional>
#include <string>
#include <string_view>

#include "printer/ports/printer_address.hpp"

namespace pagewerk {

inline constexpr std::string_view deviceUriScheme = "pagewerk";

struct DeviceUri {
  PrinterAddress address;
  std::optional<std::string> password;  // decimal digits; none: the default
  std::string shown;                    // the URI as messages show it: no password
  bool operator==(const DeviceUri&) const = default;
};

// Throws std::invalid_argument saying what is wrong; the reason never holds
// the password, nor anything of the query.
DeviceUri parseDeviceUri(std::string_view uri);

// The URI with any query cut off, for the message that refuses it.
std::string uriWithoutQuery(std::string_view uri);

// A device path as it goes into a URI: bytes outside the letters, digits and
// "/-._~:" are %XX, so that a space or "?" in a device's name survives.
std::string encodedDevicePath(std::string_view path);

}  // namespace pagewerk
