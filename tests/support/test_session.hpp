#pragma once
// A session wired to the test terminal and the fake clock, with drive C in a
// fresh temporary directory.

#include <filesystem>
#include <memory>

#include "console/session.hpp"
#include "support/fake_clock.hpp"
#include "support/test_terminal.hpp"

namespace pagewerk::testing {

// A temporary directory removed again when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  // Writes a file below the directory with the given bytes; returns its path.
  std::filesystem::path write(const std::string& relative, std::string_view bytes) const;
  std::string read(const std::string& relative) const;

 private:
  std::filesystem::path path_;
};

struct TestSession {
  TestSession();
  explicit TestSession(Settings settings);

  TempDir drive;  // drive C
  FakeClock clock;
  TestTerminal terminal{clock};
  std::unique_ptr<Session> session;

  Session& operator*() { return *session; }
  Session* operator->() { return session.get(); }
};

}  // namespace pagewerk::testing
