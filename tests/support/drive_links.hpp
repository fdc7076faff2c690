#pragma once
// A drive whose symbolic links point out of it in each way a planted link
// can, and one that stays inside, beside an outside directory whose files
// must never be read, changed or added to through the drive.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "support/file_text.hpp"
#include "support/test_session.hpp"

namespace pagewerk::testing {

struct DriveWithLinks {
  // drive: the drive's root, made by the caller (a TestSession's drive C, say).
  explicit DriveWithLinks(const std::filesystem::path& drive) : root(drive) {
    outside.write("secret.txt", "the secret\r\n");
    outside.write("victim.txt", "the victim\r\n");
    outside.write("absolute.txt", "reached by an absolute link\r\n");
    link("../" + outside.path().filename().string() + "/secret.txt", "LEAK.TXT");
    link("../" + outside.path().filename().string() + "/victim.txt", "OUT.PS");
    link((outside.path() / "absolute.txt").string(), "ABS.TXT");
    link("../" + outside.path().filename().string(), "UP");
    std::filesystem::create_directory(root / "sub");
    std::ofstream(root / "sub" / "inside.txt", std::ios::binary) << "inside\r\n";
    link("sub/inside.txt", "IN.TXT");
    before = contentsOutside();
  }

  void link(const std::string& target, const std::string& name) const {
    std::filesystem::create_symlink(target, root / name);
  }

  // Every file of the outside directory with its bytes.
  std::map<std::string, std::string> contentsOutside() const {
    std::map<std::string, std::string> contents;
    for (const auto& entry : std::filesystem::directory_iterator(outside.path())) {
      contents[entry.path().filename().string()] = fileText(entry.path());
    }
    return contents;
  }
  bool outsideUnchanged() const { return contentsOutside() == before; }

  std::filesystem::path root;
  TempDir outside;
  std::map<std::string, std::string> before;
};

}  // namespace pagewerk::testing
