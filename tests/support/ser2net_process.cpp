/*
 * Starts ser2net as a child process on two loopback ports and waits until the kernel lists both as
 * listening. The constructor writes the configuration, spawns the server and polls; afterwards
 * pid_ tells the other methods whether there is a child to signal, and stop() is what reaps it and
 * sets pid_ back to -1. The receive buffers are changed from outside, on the server's own sockets,
 * and only for connections accepted later.
 */
#include "support/ser2net_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <netinet/in.h>
#include <sys/syscall.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "support/loopback_peer.hpp"

extern char** environ;

namespace pagewerk::testing {

namespace {

// Whether something listens on 127.0.0.1:port, from the kernel's table, so
// that no probing connection makes ser2net open the device.
bool listening(std::uint16_t port) {
  std::ifstream table("/proc/net/tcp");
  char wanted[16];
  std::snprintf(wanted, sizeof wanted, "0100007F:%04X", port);
  std::string line;
  // The first line holds the column headings.
  std::getline(table, line);
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state;
    fields >> slot >> local >> remote >> state;
    // State 0A is LISTEN; a connection on the same local port has another state and does not
    // count.
    if (local == wanted && state == "0A") return true;
  }
  return false;
}

}  // namespace

std::string ser2netConfiguration(const std::string& device, std::uint16_t telnetPort, std::uint16_t rawPort) {
  auto connection = [&](const std::string& name, const std::string& accepter, std::uint16_t port) {
    return "connection: &" + name + "\n  accepter: " + accepter + ",127.0.0.1," + std::to_string(port) +
           "\n  connector: serialdev," + device + ",9600n81,local\n  options:\n    kickolduser: true\n";
  };
  return "%YAML 1.1\n---\n" + connection("printer-rfc2217", "telnet(rfc2217),tcp", telnetPort) +
         connection("printer-raw", "tcp", rawPort);
}

Ser2netProcess::Ser2netProcess(const std::filesystem::path& dir, const std::string& device)
    : telnetPort_(refusingLoopbackPort()), rawPort_(refusingLoopbackPort()) {
  const auto config = dir / "ser2net.yaml";
  // The unnamed stream is closed at the end of this statement, so the file is complete before
  // ser2net reads it.
  std::ofstream(config) << ser2netConfiguration(device, telnetPort_, rawPort_);
  std::vector<std::string> args = {"ser2net", "-n", "-d", "-c", config.string(), "-P", (dir / "ser2net.pid").string()};
  std::vector<char*> argv;
  // argv points into the strings of args, which must stay unchanged until the spawn.
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const auto log = dir / "ser2net.log";
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Standard error shares the open log with standard output, and so its file offset: neither
  // overwrites the other.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  const int spawned = ::posix_spawnp(&pid_, "ser2net", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    pid_ = -1;
    throw std::runtime_error("cannot start ser2net");
  }
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!(listening(telnetPort_) && listening(rawPort_))) {
    // A child that has already ended is noticed at once instead of after the full 20 seconds.
    if (std::chrono::steady_clock::now() >= giveUp || ::waitpid(pid_, nullptr, WNOHANG) == pid_) {
      // The destructor does not run when the constructor throws, so the child is stopped here.
      stop();
      throw std::runtime_error("ser2net did not start; see " + log.string());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Works because an accepted connection takes its buffer size from the listening socket.
// Connections that are already open keep theirs.
void Ser2netProcess::shrinkReceiveBuffers(int bytes) const {
  const int process = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
  if (process < 0) throw std::runtime_error("cannot reach ser2net's process");
  int shrunk = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid_) + "/fd")) {
    int target = -1;
    try {
      target = std::stoi(entry.path().filename().string());
    } catch (const std::exception&) {
      continue;
    }
    // The borrowed descriptor refers to the same socket as the server's, so an option set on it
    // holds there too, and closing it leaves the server's own open.
    const int borrowed = static_cast<int>(::syscall(SYS_pidfd_getfd, process, target, 0));
    if (borrowed < 0) continue;
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    int accepting = 0;
    socklen_t flagLength = sizeof accepting;
    // Only IPv4 sockets that listen on one of the two ports are changed; files, pipes and open
    // connections fall through to the close.
    if (::getsockopt(borrowed, SOL_SOCKET, SO_ACCEPTCONN, &accepting, &flagLength) == 0 && accepting &&
        ::getsockname(borrowed, reinterpret_cast<sockaddr*>(&address), &length) == 0 &&
        address.ss_family == AF_INET) {
      const auto port = ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
      if ((port == telnetPort_ || port == rawPort_) &&
          ::setsockopt(borrowed, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes) == 0) {
        ++shrunk;
      }
    }
    ::close(borrowed);
  }
  ::close(process);
  // One socket for each accepter: with fewer, a test would run against a buffer of the usual size
  // without knowing it.
  if (shrunk != 2) throw std::runtime_error("ser2net's two listening sockets were not found");
}

// Does not wait for the child: pid_ stays set, so that stop() can still reap it.
void Ser2netProcess::kill() {
  if (pid_ >= 0) ::kill(pid_, SIGKILL);
}

// A SIGTERM that comes while ser2net is still setting itself up can be lost
// (seen once in a few hundred runs: the test then waited for ever), so after
// two seconds it is killed.
void Ser2netProcess::stop() {
  if (pid_ < 0) return;
  ::kill(pid_, SIGTERM);
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  // 0 means still running; the process id ends the loop, and so does -1, when there is no child
  // left to wait for.
  while (::waitpid(pid_, nullptr, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= giveUp) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Makes a second stop(), such as the destructor's, do nothing.
  pid_ = -1;
}

}  // namespace pagewerk::testing
