/*
 * Gives each test a directory of its own and a session whose drive C lies in it. The directory,
 * clock and terminal are members declared before the session, so they exist when it is built and
 * outlive it.
 */
#include "support/test_session.hpp"

#include "support/file_text.hpp"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace pagewerk::testing {

TempDir::TempDir() {
  // mkdtemp replaces the X's in place, so pattern then holds the real name.
  std::string pattern = (std::filesystem::temp_directory_path() / "pagewerk-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // A test may have taken rights from the directory, and without them its entries could not be
  // removed.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempDir::write(const std::string& relative, std::string_view bytes) const {
  const auto file = path_ / relative;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return file;
}

std::string TempDir::read(const std::string& relative) const {
  return fileText(path_ / relative);
}

TestSession::TestSession() : TestSession(Settings{}) {}

TestSession::TestSession(Settings settings) {
  // Replaces any drive C the caller's settings named.
  settings.drives['C'] = drive.path();
  session = std::make_unique<Session>(terminal, clock, std::move(settings));
}

}  // namespace pagewerk::testing
