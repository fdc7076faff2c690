// The real binary with standard input or output redirected: scripted keys,
// the screen's characters as a transcript.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <sstream>
#include <thread>

#include "e2e/fault_runs.hpp"
#include "e2e/scripted_run.hpp"
#include "e2e/terminal_e2e.hpp"
#include "support/file_text.hpp"
#include "support/printer_job_bytes.hpp"
#include "support/test_session.hpp"

namespace pagewerk::testing {
namespace {

// The program in dir with no printer on its first serial port.
std::string scriptedCommand(const TempDir& dir, const std::string& before, const std::string& redirections) {
  return pagewerk::testing::scriptedCommand(dir.path(), dir.path() / "no-printer", before, redirections, 10);
}

// A text file of numbered lines, and the keys that convert it with style 1.
void writeConversion(const TempDir& dir, int lineCount) {
  dir.write("REPORT.TXT", numberedFile(lineCount));
  dir.write("keys", "1\rREPORT.TXT\rREPORT.PS\r1\r5\r");
}

// Feeds the bytes to the program's standard input and collects its standard
// output.
ScriptedRun runScripted(const std::string& keys) {
  const TempDir dir;
  return pagewerk::testing::runScripted(dir.path(), keys, dir.path() / "no-printer", 10);
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

std::string menuTranscript() {
  std::string text;
  for (const auto& row : menuRows) text += row + "\n";
  text.pop_back();
  return text + " ";  // the prompt's question mark is followed by a blank
}

std::string doubleRule(int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += "═";
  return out;
}

TEST(TerminalRedirected, ChoiceFiveFromAPipeEndsAtOnceWithTheMenuInTheTranscript) {
  const ScriptedRun run = runScripted("5\r");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.transcript.substr(0, menuTranscript().size() + 2), menuTranscript() + "5\n") << run.transcript;
  const auto lines = linesOf(run.transcript);
  ASSERT_GE(lines.size(), 13u) << run.transcript;
  EXPECT_EQ(lines[12], doubleRule(74));
}

TEST(TerminalRedirected, EveryLineEndFormIsOneEnter) {
  for (const char* keys : {"abc\n5\n", "abc\r\n5\r\n", "abc\r5\r"}) {
    const ScriptedRun run = runScripted(keys);
    EXPECT_EQ(run.status, 0);
    const auto lines = linesOf(run.transcript);
    ASSERT_GE(lines.size(), 16u) << run.transcript;
    EXPECT_EQ(lines[11], "Choice? abc");
    EXPECT_EQ(lines[12], "");
    EXPECT_EQ(lines[13], "Redo from start");
    EXPECT_EQ(lines[14], "Choice? 5");
  }
}

TEST(TerminalRedirected, EndOfInputEndsTheProgramWithStatusZero) {
  const ScriptedRun run = runScripted("");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.transcript.substr(0, menuTranscript().size()), menuTranscript());
}

// A closed standard input is no input at all, not a descriptor for the
// program's first file or pipe to take over.
TEST(TerminalRedirected, AClosedStandardInputEndsTheProgramAtOnce) {
  TempDir dir;
  const int raw = std::system(scriptedCommand(dir, "", "<&- > transcript").c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 0);
  EXPECT_EQ(dir.read("transcript"), menuTranscript());
}

TEST(TerminalRedirected, CtrlCByteBreaksWithoutWaitingForAKey) {
  const ScriptedRun run = runScripted("12\x03" "5\r");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.transcript.find("*Break*"), std::string::npos) << run.transcript;
  EXPECT_EQ(run.transcript.find("Hit any key"), std::string::npos) << run.transcript;
  EXPECT_EQ(run.transcript.find(doubleRule(74)), std::string::npos) << run.transcript;
}

// Text files with Unix, DOS, old Macintosh and mixed line ends, converted by
// the real binary: each converts to the PostScript of its DOS form.
TEST(TerminalRedirected, EveryTextLineEndConvertsLikeCarriageReturnAndLineFeed) {
  struct Case {
    const char* what;
    std::string text;
    std::string dosForm;
    std::size_t lines;
  };
  const Case cases[] = {
      {"line feeds", "first\nsecond\n\nfourth\n", "first\r\nsecond\r\n\r\nfourth\r\n", 4},
      {"carriage returns", "first\rsecond\r\rfourth\r", "first\r\nsecond\r\n\r\nfourth\r\n", 4},
      {"mixed", "a\r\nb\nc\rd\r\n\ne", "a\r\nb\r\nc\r\nd\r\n\r\ne", 6},
      {"line feed then carriage return is two line ends", "a\n\rb", "a\r\n\r\nb", 3},
  };
  const auto convert = [](const std::string& text) {
    const TempDir dir;
    dir.write("NOTES.TXT", text);
    const ScriptedRun run =
        pagewerk::testing::runScripted(dir.path(), "1\rNOTES.TXT\rNOTES.PS\r1\r5\r", dir.path() / "no-printer", 10);
    EXPECT_EQ(run.status, 0) << run.transcript;
    return dir.read("NOTES.PS");
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string expected = convert(c.dosForm);
    ASSERT_EQ(occurrences(expected, ") showline"), c.lines) << expected;
    EXPECT_EQ(convert(c.text), expected);
  }
}

// `pagewerk < keys | head`: once the reader of the transcript has gone, the
// conversion the keys ask for still runs to its end and the file is whole.
TEST(TerminalRedirected, AReaderOfTheTranscriptThatHasGoneStopsNoConversion) {
  TempDir dir;
  writeConversion(dir, 3001);
  const std::string command = scriptedCommand(dir, "", "< keys");
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  close(ends[0]);  // the reader is gone before the first character
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    dup2(ends[1], STDOUT_FILENO);
    close(ends[1]);
    // Whatever the test runner ignores, the program starts with the default.
    std::signal(SIGPIPE, SIG_DFL);
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(ends[1]);
  int raw = 0;
  ASSERT_EQ(waitpid(child, &raw, 0), child);
  ASSERT_TRUE(WIFEXITED(raw)) << "ended by signal " << (WIFSIGNALED(raw) ? WTERMSIG(raw) : 0);
  EXPECT_EQ(WEXITSTATUS(raw), 0);
  const std::string written = dir.read("REPORT.PS");
  EXPECT_NE(written.find("(line 3001) showline \r\n"), std::string::npos);
  EXPECT_TRUE(written.ends_with(" showpage \x04\r\n")) << written.size();
}

// A file that reaches the size limit (ulimit -f) is a full disk: the fatal
// report, exit status 0, not a core dump.
TEST(TerminalRedirected, TheFileSizeLimitIsAFullDisk) {
  TempDir dir;
  writeConversion(dir, 6000);
  const int raw = std::system(scriptedCommand(dir, "ulimit -f 64 && ", "< keys > transcript").c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 0);
  EXPECT_NE(dir.read("transcript").find("Disk full in line 0 of module PAGEWERK"), std::string::npos)
      << dir.read("transcript");
}

// Keys typed at a terminal, screen to a file: the terminal keeps its own line
// editing and echo, and the file gets the transcript.
TEST(TerminalRedirected, OutputToAFileWithKeysFromTheTerminal) {
  TmuxScreen tmux;
  startWithProgram(tmux, "\"$PAGEWERK\" > transcript");
  tmux.type("5");
  ASSERT_TRUE(tmux.waitFor("5")) << tmux.text();
  tmux.press("Enter");
  ASSERT_EQ(tmux.waitForExit(), 0) << tmux.text();
  const std::string transcript = fileText(tmux.scratch() / "transcript");
  EXPECT_EQ(transcript.substr(0, menuTranscript().size() + 2), menuTranscript() + "5\n") << transcript;
  EXPECT_EQ(tmux.query("#{alternate_on}"), "0");
}

// There the terminal's Ctrl-C is the terminal's: a SIGINT, which ends the
// program its normal way. (The shell around it must survive the signal too.)
TEST(TerminalRedirected, CtrlCAtTheTerminalWithOutputToAFile) {
  TmuxScreen tmux;
  startWithProgram(tmux, "trap : INT; \"$PAGEWERK\" > transcript");
  // The prompt reaches the file once the program waits for the answer.
  const auto transcript = [&] { return fileText(tmux.scratch() / "transcript"); };
  for (int wait = 0; wait < 250 && transcript().find("Choice? ") == std::string::npos; ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  tmux.press("C-c");
  ASSERT_EQ(tmux.waitForExit(), 0) << tmux.text();
  EXPECT_EQ(transcript(), menuTranscript());
}

// Keys from a pipe, screen on a terminal: the transcript runs on the terminal.
TEST(TerminalRedirected, KeysFromAPipeWithTheTranscriptOnTheTerminal) {
  TmuxScreen tmux;
  startWithProgram(tmux, "printf '5\\r' | \"$PAGEWERK\"");
  ASSERT_EQ(tmux.waitForExit(), 0) << tmux.text();
  EXPECT_EQ(firstRows(tmux, 11), std::vector<std::string>(menuRows.begin(), menuRows.begin() + 11));
  EXPECT_EQ(tmux.row(12), "Choice? 5");
  EXPECT_EQ(tmux.row(13), doubleRule(74));
}

// A transcript drawn on a terminal (a TERM that cannot place the cursor, one
// ncurses does not know, keys from a pipe) holds the range notice once,
// below the refused answer, as a transcript to a file does.
TEST(TerminalRedirected, TheRangeNoticeOnceInATranscriptOnATerminal) {
  for (const std::string command : {"TERM=dumb \"$PAGEWERK\"", "TERM=no-such-terminal \"$PAGEWERK\"",
                                    "printf '7\\r5\\r' | \"$PAGEWERK\""}) {
    SCOPED_TRACE(command);
    TmuxScreen tmux;
    startWithProgram(tmux, command);
    const bool keysFromAPipe = command.find(" | ") != std::string::npos;
    if (!keysFromAPipe) {
      ASSERT_TRUE(tmux.waitFor("Choice?")) << tmux.text();
      tmux.type("7");
      tmux.press("Enter");
      ASSERT_TRUE(tmux.waitFor("between 1 and 5")) << tmux.text();
      ASSERT_TRUE(tmux.waitFor("Choice?")) << tmux.text();
      tmux.type("5");
      tmux.press("Enter");
    }
    ASSERT_EQ(tmux.waitForExit(), 0) << tmux.text();
    const std::string screen = tmux.text();
    EXPECT_EQ(occurrences(screen, "Enter a single digit number between 1 and 5"), 1u) << screen;
    EXPECT_NE(screen.find("\nEnter a single digit number between 1 and 5\n"), std::string::npos) << screen;
  }
}

}  // namespace
}  // namespace pagewerk::testing
