#pragma once
// A private tmux server with one 80x25 pane, for end-to-end tests that drive
// the real binary as a user at a terminal would.
//
//   TmuxScreen tmux;                                   // own server, nothing running yet
//   tmux.start(PAGEWERK_BINARY, {{"PAGEWERK_COM1", pty}}, workDir);
//   ASSERT_TRUE(tmux.waitFor("Choice?"));              // polls capture-pane, bounded
//   tmux.type("5");                                    // literal text
//   tmux.press("Enter");                               // tmux key names: Escape, C-c, Left, F1...
//   auto status = tmux.waitForExit();                  // the command's $?, or nothing on time-out
//   EXPECT_EQ(tmux.row(1), "...");                     // rows are 1-based, trailing blanks cut
//
// The server runs with `-f /dev/null` (no user configuration), escape-time 0
// (so Esc arrives as Esc at once); the pane stays open after the command has
// ended, so its last screen can still be read. The pane's TERM is
// tmux-256color, whose terminfo names the modified cursor keys. The server is
// killed when the object goes, also when a test fails half-way.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pagewerk::testing {

class TmuxScreen {
 public:
  using Environment = std::vector<std::pair<std::string, std::string>>;
  static constexpr std::chrono::milliseconds defaultTimeout{5000};

  explicit TmuxScreen(int columns = 80, int rows = 25);
  ~TmuxScreen();
  TmuxScreen(const TmuxScreen&) = delete;
  TmuxScreen& operator=(const TmuxScreen&) = delete;

  // Runs a shell command line in the pane (through `sh -c`), with the given
  // variables added to the environment and in the given directory (the test's
  // own when empty). Its exit status is recorded for waitForExit.
  void start(const std::string& commandLine, const Environment& environment = {},
             const std::filesystem::path& directory = {});

  void type(std::string_view text);     // literal characters
  void press(std::string_view keyName); // one tmux key name (Enter, Escape, C-c, C-Left, F5, ...)
  // Several key names (or single characters) in one command: they reach the
  // program as one burst, as from a fast typist.
  void pressAll(const std::vector<std::string>& keyNames);
  // Raw bytes, as a terminal would send them for a key tmux has no name for.
  void sendBytes(std::string_view bytes);
  void resize(int columns, int rows);

  // The pane as it looks now: `rows` rows, trailing blanks cut.
  std::vector<std::string> rows() const;
  std::string row(int number) const;  // 1-based
  std::string text() const;           // all rows joined with '\n', for failure messages
  // A tmux format about the pane, e.g. "#{alternate_on}", "#{pane_tty}".
  std::string query(std::string_view format) const;
  std::pair<int, int> cursor() const;  // row and column, 1-based

  // Polls the pane until the text shows anywhere on it; false on time-out.
  bool waitFor(std::string_view text, std::chrono::milliseconds timeout = defaultTimeout) const;
  // Polls until the text is gone from the pane; false on time-out.
  bool waitForGone(std::string_view text, std::chrono::milliseconds timeout = defaultTimeout) const;
  // Polls until the tmux format reads the value (e.g. "#{window_bell_flag}", "1").
  bool waitForQuery(std::string_view format, std::string_view value,
                    std::chrono::milliseconds timeout = defaultTimeout) const;
  // The command's exit status once it has ended; nothing on time-out.
  std::optional<int> waitForExit(std::chrono::milliseconds timeout = defaultTimeout) const;
  bool exited() const;

  // A directory of this screen's own, removed with it (for status and scratch files).
  const std::filesystem::path& scratch() const { return scratch_; }

 private:
  std::string tmux(const std::vector<std::string>& arguments) const;

  std::string socketName_;
  std::string socketPath_;
  std::filesystem::path scratch_;
  std::filesystem::path statusFile_;
  int rows_;
  bool serverStarted_ = false;
};

// Quotes a string for a POSIX shell command line.
std::string shellQuoted(std::string_view text);

}  // namespace pagewerk::testing
