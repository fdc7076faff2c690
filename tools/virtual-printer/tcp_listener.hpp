#pragma once
// The printer's raw TCP port: it listens on HOST:PORT and serves one
// connection at a time; a second caller waits in the backlog until the
// first has gone, as at a printer's raw port.

#include <string>

namespace virtual_printer {

class TcpListener {
 public:
  // where: "HOST:PORT", "[IPV6]:PORT" or "PORT" (host 127.0.0.1); port 0
  // takes a free one. Throws std::runtime_error when it cannot listen.
  explicit TcpListener(const std::string& where);
  ~TcpListener();
  TcpListener(const TcpListener&) = delete;
  TcpListener& operator=(const TcpListener&) = delete;

  // The address it listens on, with the port it got: "127.0.0.1:40123".
  const std::string& address() const { return address_; }
  int listening() const { return listening_; }
  // The connection being served, or -1.
  int connection() const { return connection_; }
  // Takes the next caller when none is served.
  void accept();
  // The caller went away (or is sent away).
  void hangUp();

 private:
  int listening_ = -1;
  int connection_ = -1;
  std::string address_;
};

// Whether where has the form TcpListener takes (for the command line).
bool isListenAddress(const std::string& where);

}  // namespace virtual_printer
