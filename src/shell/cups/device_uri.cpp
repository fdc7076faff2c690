/*
 * Turns a queue's device URI into a printer address, an optional password and a text fit for
 * messages, and turns a device path into its URI form. parseDeviceUri checks the scheme, splits
 * off the query at the first "?", then decodes an absolute path itself or leaves a network form to
 * parsePrinterAddress. Encoding and decoding must stay inverse, since a path offered by one comes
 * back through the other.
 */
#include "shell/cups/device_uri.hpp"

#include <algorithm>
#include <stdexcept>

namespace pagewerk {

namespace {

constexpr std::string_view passwordKey = "password=";
// The printer's job-server password goes into a PostScript command line, so
// it takes the same form as PAGEWERK_PASSWORD.
constexpr std::size_t passwordLength = 9;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// "%" is not in the set, so a literal one becomes %25 and cannot be taken for an escape when the
// path is decoded.
bool passesUnencoded(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDigit(c) || c == '/' || c == '-' || c == '.' ||
         c == '_' || c == '~' || c == ':';
}

int hexValue(char c) {
  if (isDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string decodedDevicePath(std::string_view encoded) {
  std::string path;
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    if (encoded[i] != '%') {
      path += encoded[i];
      continue;
    }
    // Both digits must lie inside the text: for a path ending in "%4" the bound fails, high is -1,
    // low follows it and the escape is refused.
    const int high = i + 2 < encoded.size() ? hexValue(encoded[i + 1]) : -1;
    const int low = high >= 0 ? hexValue(encoded[i + 2]) : -1;
    if (low < 0) throw std::invalid_argument("a \"%\" in the device path must be followed by two hexadecimal digits");
    const char byte = static_cast<char>(high * 16 + low);
    // A zero byte would end the path early wherever it is passed on as a C string.
    if (byte == '\0') throw std::invalid_argument("the device path holds a zero byte");
    path += byte;
    i += 2;
  }
  return path;
}

std::string passwordOf(std::string_view query) {
  if (!query.starts_with(passwordKey)) {
    throw std::invalid_argument("the only thing a device URI may ask is ?password=DIGITS");
  }
  const std::string_view digits = query.substr(passwordKey.size());
  if (digits.empty() || digits.size() > passwordLength || !std::all_of(digits.begin(), digits.end(), isDigit)) {
    throw std::invalid_argument("the password must be the printer's job-server password in decimal digits (at most 9)");
  }
  // Kept as text, so leading zeros survive.
  return std::string(digits);
}

}  // namespace

std::string uriWithoutQuery(std::string_view uri) { return std::string(uri.substr(0, uri.find('?'))); }

std::string encodedDevicePath(std::string_view path) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string encoded;
  for (const char c : path) {
    if (passesUnencoded(c)) {
      encoded += c;
      continue;
    }
    // Unsigned first, because a negative char would index before the table. A space is 32, giving
    // digits 2 and 0: "%20".
    const auto byte = static_cast<unsigned char>(c);
    encoded += '%';
    encoded += hex[byte >> 4];
    encoded += hex[byte & 15];
  }
  return encoded;
}

DeviceUri parseDeviceUri(std::string_view uri) {
  const std::string scheme = std::string(deviceUriScheme) + ":";
  if (!uri.starts_with(scheme)) throw std::invalid_argument("a device URI of this backend begins with \"" + scheme + "\"");
  std::string_view rest = uri.substr(scheme.size());
  DeviceUri device;
  if (const std::size_t question = rest.find('?'); question != std::string_view::npos) {
    // The query goes before the address is looked at, so neither the address nor the shown text
    // can hold the password.
    device.password = passwordOf(rest.substr(question + 1));
    rest = rest.substr(0, question);
  }
  device.shown = scheme + std::string(rest);
  // Tested after the query is cut, so a URI of scheme and password alone is refused too.
  if (rest.empty()) throw std::invalid_argument("the device URI names no printer line");
  if (rest.starts_with('/')) {
    if (rest.starts_with("//")) {
      throw std::invalid_argument("a device path follows \"" + scheme + "\" directly, as in " + scheme + "/dev/ttyUSB0");
    }
    device.address.path = decodedDevicePath(rest);
    return device;
  }
  // The network forms, checked by the same rules as PAGEWERK_COM1. A value
  // that is neither a URL nor an absolute path is no device at all here:
  // CUPS runs the backend in a directory of its own choosing.
  device.address = parsePrinterAddress(rest);
  if (device.address.kind == PrinterAddress::Kind::devicePath) {
    throw std::invalid_argument("the printer line must be an absolute device path, rfc2217://HOST:PORT or socket://HOST:PORT");
  }
  return device;
}

}  // namespace pagewerk
