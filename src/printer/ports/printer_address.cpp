#include "printer/ports/printer_address.hpp"

#include <arpa/inet.h>

#include <algorithm>
#include <stdexcept>

namespace pagewerk {

namespace {

constexpr std::string_view rfc2217Scheme = "rfc2217://";
constexpr std::string_view socketScheme = "socket://";

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetterOrDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The scheme in any letter case, as URLs allow.
bool startsWithScheme(std::string_view setting, std::string_view scheme) {
  return setting.size() >= scheme.size() &&
         std::equal(scheme.begin(), scheme.end(), setting.begin(), [](char a, char b) { return a == lower(b); });
}

// "rfc2217:", "socket:" or any scheme followed by "//": a URL was meant.
bool looksLikeUrl(std::string_view setting) {
  const std::size_t colon = setting.find(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  const std::string_view scheme = setting.substr(0, colon);
  if (!std::all_of(scheme.begin(), scheme.end(), [](char c) { return isLetterOrDigit(c) || c == '+' || c == '-' || c == '.'; })) {
    return false;
  }
  return startsWithScheme(setting, "rfc2217:") || startsWithScheme(setting, "socket:") ||
         setting.substr(colon + 1).starts_with("//");
}

// A host name as the resolver takes it: labels of letters, digits and
// hyphens, 1 to 63 long, no hyphen at either end, 253 characters at most.
// What is wrong with a name that breaks the rules; empty for a good one. The
// two length limits are said as such, since a name of good characters that
// is merely too long would otherwise read as a mistyped one.
std::string hostNameProblem(std::string_view name) {
  // Built by appending: GCC 12's -Wrestrict misreads the inlined insert of
  // `"..." + std::string` at -O3 as an overlapping copy.
  std::string neither = "\"";
  neither.append(name).append("\" is neither a host name nor an IPv4 address");
  const std::size_t length = name.ends_with('.') ? name.size() - 1 : name.size();
  if (length > 253) {
    return "the host name is " + std::to_string(length) + " characters long; a host name has at most 253";
  }
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = name.find('.', start);
    const std::string_view label = name.substr(start, dot == std::string_view::npos ? dot : dot - start);
    if (label.empty() || label.front() == '-' || label.back() == '-') return neither;
    if (!std::all_of(label.begin(), label.end(), [](char c) { return isLetterOrDigit(c) || c == '-'; })) return neither;
    if (label.size() > 63) {
      return "the part \"" + std::string(label) + "\" of the host name is " + std::to_string(label.size()) +
             " characters long; each part between dots has at most 63";
    }
    if (dot == std::string_view::npos) return {};
    start = dot + 1;
    if (start == name.size()) return {};  // the root's trailing dot
  }
}

bool isIpAddress(int family, const std::string& text) {
  unsigned char address[16];
  return ::inet_pton(family, text.c_str(), address) == 1;
}

// Decimal digits, leading zeros read as a number reads them.
std::uint16_t portOf(std::string_view text) {
  if (text.empty()) throw std::invalid_argument("the port is missing (HOST:PORT)");
  if (!std::all_of(text.begin(), text.end(), isDigit)) {
    throw std::invalid_argument("the port must be a number from 1 to 65535");
  }
  const std::size_t first = std::min(text.find_first_not_of('0'), text.size());
  const std::string_view digits = text.substr(first);
  if (digits.size() > 5 || (digits.empty() ? 0 : std::stoi(std::string(digits))) > 65535 || digits.empty()) {
    throw std::invalid_argument("the port " + std::string(text) + " is out of range: it must be from 1 to 65535");
  }
  return static_cast<std::uint16_t>(std::stoi(std::string(digits)));
}

}  // namespace

PrinterAddress parsePrinterAddress(std::string_view setting) {
  PrinterAddress address;
  if (setting.empty()) throw std::invalid_argument("it is empty");
  if (!looksLikeUrl(setting)) {
    address.path = setting;
    return address;
  }
  std::string_view rest;
  if (startsWithScheme(setting, rfc2217Scheme)) {
    address.kind = PrinterAddress::Kind::rfc2217;
    rest = setting.substr(rfc2217Scheme.size());
  } else if (startsWithScheme(setting, socketScheme)) {
    address.kind = PrinterAddress::Kind::rawTcp;
    rest = setting.substr(socketScheme.size());
  } else {
    throw std::invalid_argument("only rfc2217://HOST:PORT and socket://HOST:PORT are network addresses");
  }

  std::string_view host;
  std::string_view port;
  if (rest.starts_with('[')) {
    const std::size_t close = rest.find(']');
    if (close == std::string_view::npos) throw std::invalid_argument("the IPv6 address has no closing bracket");
    host = rest.substr(1, close - 1);
    const std::string_view after = rest.substr(close + 1);
    if (!after.starts_with(':')) throw std::invalid_argument("the port is missing (HOST:PORT)");
    port = after.substr(1);
    // A link-local address names its interface after a '%' (fe80::1%eth0),
    // which the name lookup takes as it is.
    const std::string_view bare = host.substr(0, host.find('%'));
    const std::string_view zone = host.substr(bare.size());
    if (!isIpAddress(AF_INET6, std::string(bare))) throw std::invalid_argument("the IPv6 address is not valid");
    if (zone.size() == 1 || (!zone.empty() && !std::all_of(zone.begin() + 1, zone.end(), [](char c) {
          return isLetterOrDigit(c) || c == '-' || c == '_' || c == '.';
        }))) {
      throw std::invalid_argument("the IPv6 address's interface after % is not valid");
    }
  } else {
    const std::size_t colon = rest.rfind(':');
    if (colon == std::string_view::npos) throw std::invalid_argument("the port is missing (HOST:PORT)");
    host = rest.substr(0, colon);
    port = rest.substr(colon + 1);
    if (host.find(':') != std::string_view::npos) {
      throw std::invalid_argument("an IPv6 address goes in brackets: [ADDRESS]:PORT");
    }
    if (host.empty()) throw std::invalid_argument("the host is missing (HOST:PORT)");
    const bool numeric = std::all_of(host.begin(), host.end(), [](char c) { return isDigit(c) || c == '.'; });
    if (numeric && !isIpAddress(AF_INET, std::string(host))) {
      throw std::invalid_argument("\"" + std::string(host) + "\" is neither a host name nor an IPv4 address");
    }
    if (const std::string problem = numeric ? std::string() : hostNameProblem(host); !problem.empty()) {
      throw std::invalid_argument(problem);
    }
  }
  address.host = host;
  address.port = portOf(port);
  return address;
}

}  // namespace pagewerk
