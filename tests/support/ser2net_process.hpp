#pragma once
// ser2net, the serial device server most set-ups copy, run by a test in
// front of a device (the virtual printer's pseudo-terminal): one telnet
// accepter with RFC 2217 and one raw TCP accepter, each on a free loopback
// port. Stopped again when the object goes.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace pagewerk::testing {

class Ser2netProcess {
 public:
  // Writes dir/ser2net.yaml, logs to dir/ser2net.log; returns once both
  // ports listen, throws when ser2net does not start.
  Ser2netProcess(const std::filesystem::path& dir, const std::string& device);
  ~Ser2netProcess() { stop(); }
  Ser2netProcess(const Ser2netProcess&) = delete;
  Ser2netProcess& operator=(const Ser2netProcess&) = delete;

  std::string rfc2217Url() const { return "rfc2217://127.0.0.1:" + std::to_string(telnetPort_); }
  std::string rawUrl() const { return "socket://127.0.0.1:" + std::to_string(rawPort_); }
  // For fault runs: the server killed in the middle of a job.
  void kill();
  // For fault runs: the connections ser2net accepts from now on take at most
  // about `bytes` into their receive buffers, so that a server that stops
  // reading holds back the sender after a few kilobytes, not after the
  // kernel's 128 KiB. ser2net has no option for it: the listening sockets
  // are borrowed from the running server (pidfd_getfd) and set here.
  void shrinkReceiveBuffers(int bytes) const;
  void stop();

 private:
  pid_t pid_ = -1;
  std::uint16_t telnetPort_ = 0;
  std::uint16_t rawPort_ = 0;
};

// The configuration that puts device on the two ports (the README shows the same).
std::string ser2netConfiguration(const std::string& device, std::uint16_t telnetPort, std::uint16_t rawPort);

}  // namespace pagewerk::testing
