// pagewerk print, send, reset and status from the shell, against the
// virtual printer on a pseudo-terminal and on its TCP port: the printer
// receives exactly the byte stream of the menu's choice, the printer's
// messages come on standard error (the answers of reset and status on
// standard output), and the exit status says how it went. The jobs wait out
// their pauses in real time; ctest runs the cases side by side.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>
#include <vector>

#include "e2e/command_run.hpp"
#include "e2e/printing_e2e.hpp"
#include "support/file_text.hpp"
#include "support/printer_job_bytes.hpp"
#include "support/test_session.hpp"

namespace pagewerk::testing {
namespace {

using namespace std::chrono_literals;

using Line = VirtualPrinter::Line;

std::string portOf(const VirtualPrinter& printer, Line line) {
  return line == Line::tcp ? "socket://" + printer.address() : printer.link().string();
}

struct Printed {
  CommandRun run;
  std::string output;
  std::string errors;
  std::string captured;
};

// The line runs with the printer as PAGEWERK_COM1, its standard output in
// dir/out and its standard error in dir/err.
Printed runAgainst(const TempDir& dir, const VirtualPrinter& printer, Line line, const std::string& command) {
  Printed printed;
  printed.run = runInShell(dir.path(), "export PAGEWERK_COM1=" + shellQuoted(portOf(printer, line)) + "; { " +
                                           command + "; } > out 2> err");
  printed.output = fileText(dir.path() / "out");
  printed.errors = fileText(dir.path() / "err");
  printed.captured = printer.settledCapture();
  return printed;
}

// The menu's own tests send control bytes inside a file; here the printer
// is to find nothing wrong with the job.
const std::string postScriptFile =
    "%!PS\r\n/Courier findfont 12 scalefont setfont 72 720 moveto (a page) show\r\nshowpage\r\n";

std::string postScriptJob(const std::string& file) { return postScriptJobStart + file + jobEnd; }

struct JobCase {
  const char* name;
  Line line;
  std::string command;
  std::string expected;  // every byte the printer got
};

TEST(ShellPrinting, PrintAndSendPutTheMenusBytesOnEitherLine) {
  const std::vector<JobCase> cases = {
      {"print on the pseudo-terminal", Line::pseudoTerminal, "\"$PAGEWERK\" print sixty-one.txt",
       presetOneTextJob(61)},
      {"print from standard input on the TCP port", Line::tcp, "\"$PAGEWERK\" print -s 1 < sixty-one.txt",
       presetOneTextJob(61)},
      {"send on the pseudo-terminal", Line::pseudoTerminal, "\"$PAGEWERK\" send page.ps", postScriptJob(postScriptFile)},
      {"send from a pipe on the TCP port", Line::tcp, "cat page.ps | \"$PAGEWERK\" send -",
       postScriptJob(postScriptFile)},
      {"two files are two jobs", Line::pseudoTerminal, "\"$PAGEWERK\" print sixty-one.txt - < three.txt",
       presetOneTextJob(61) + presetOneTextJob(3)},
  };
  // Each job waits out its pauses: the cases go side by side.
  std::vector<std::future<Printed>> runs;
  for (const JobCase& c : cases) {
    runs.push_back(std::async(std::launch::async, [&c] {
      const TempDir dir;
      dir.write("sixty-one.txt", numberedFile(61));
      dir.write("three.txt", numberedFile(3));
      dir.write("page.ps", postScriptFile);
      const VirtualPrinter printer(dir.path(), {}, testLineSpeed, c.line);
      return runAgainst(dir, printer, c.line, c.command);
    }));
  }
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const JobCase& c = cases[i];
    SCOPED_TRACE(c.name);
    const Printed printed = runs[i].get();
    EXPECT_EQ(printed.run.status, 0) << printed.errors;
    EXPECT_EQ(printed.captured, c.expected);
    EXPECT_EQ(printed.output, "") << "standard output is not for messages";
    // The printer's answer to the job's status request, as it came; and no
    // progress line, standard error being no terminal.
    EXPECT_NE(printed.errors.find("pagewerk: printer: %%[ status: idle ]%%\n"), std::string::npos) << printed.errors;
    EXPECT_EQ(printed.errors.find('\r'), std::string::npos) << printed.errors;
    EXPECT_EQ(printed.errors.find(" left"), std::string::npos) << printed.errors;
  }
}

// The menu's choice 2 and the command, each against a printer of its own.
TEST(ShellPrinting, PrintIsChoiceTwoByteForByte) {
  const TempDir dir;
  std::string text = "Hello (world) \\\r\na\tb\r\n\fnext page\r\n" + std::string(200, 'w') + "\r\n";
  text += numberedFile(100);
  dir.write("job.txt", text);
  const TempDir menuDir;
  menuDir.write("job.txt", text);
  const VirtualPrinter menuPrinter(menuDir.path());
  const ScriptedRun menu = runScripted(menuDir.path(), "2\rJOB.TXT\r4\r5\r", menuPrinter.link());
  ASSERT_EQ(menu.status, 0);
  const std::string expected = menuPrinter.settledCapture();
  ASSERT_GT(expected.size(), 2000u);
  const VirtualPrinter printer(dir.path());
  const Printed printed = runAgainst(dir, printer, Line::pseudoTerminal, "\"$PAGEWERK\" print --style 4 job.txt");
  EXPECT_EQ(printed.run.status, 0) << printed.errors;
  EXPECT_EQ(printed.captured, expected);
}

// A producer slower than the line: the job waits for its text, the pauses
// and the framing are those of any job.
TEST(ShellPrinting, AProducerSlowerThanTheLine) {
  const TempDir dir;
  dir.write("job.txt", numberedFile(70));
  const VirtualPrinter printer(dir.path());
  const Printed printed = runAgainst(
      dir, printer, Line::pseudoTerminal,
      "(sleep 1; head -n 30 job.txt; sleep 7; tail -n +31 job.txt) | \"$PAGEWERK\" print");
  EXPECT_EQ(printed.run.status, 0) << printed.errors;
  EXPECT_EQ(printed.captured, presetOneTextJob(70));
}

TEST(ShellPrinting, ResetAnswersOnStandardOutput) {
  for (Line line : {Line::pseudoTerminal, Line::tcp}) {
    const TempDir dir;
    const VirtualPrinter printer(dir.path(), {}, testLineSpeed, line);
    const Printed printed = runAgainst(dir, printer, line, "\"$PAGEWERK\" reset");
    EXPECT_EQ(printed.run.status, 0) << printed.errors;
    EXPECT_EQ(printed.captured, "\x14\x04\x14");
    EXPECT_EQ(printed.output, "%%[ status: idle ]%%\n%%[ status: idle ]%%\n");
    EXPECT_EQ(printed.errors, "");
    EXPECT_GE(printed.run.took, 3900ms) << "the two pauses of two seconds";
  }
}

struct StatusCase {
  const char* name;
  Line line;
  std::vector<std::string> printerOptions;
  int status;
  std::string output;
  std::string errors;
};

TEST(ShellPrinting, StatusAsksWithTheByteTwentyAlone) {
  const StatusCase cases[] = {
      {"a printer that answers", Line::pseudoTerminal, {}, 0, "%%[ status: idle ]%%\n", ""},
      {"a printer on the TCP port that answers", Line::tcp, {}, 0, "%%[ status: idle ]%%\n", ""},
      {"a printer that says nothing", Line::pseudoTerminal, {"--silent"}, 1, "",
       "pagewerk: the printer did not answer within 3 seconds\n"},
  };
  for (const StatusCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir dir;
    const VirtualPrinter printer(dir.path(), c.printerOptions, testLineSpeed, c.line);
    const Printed printed = runAgainst(dir, printer, c.line, "\"$PAGEWERK\" status");
    EXPECT_EQ(printed.run.status, c.status);
    EXPECT_EQ(printed.captured, "\x14");
    EXPECT_EQ(printed.output, c.output);
    EXPECT_EQ(printed.errors, c.errors);
    EXPECT_LT(printed.run.took, 6s);
  }
}

// A port of 127.0.0.1 that nobody listens on, for the moment.
int closedPort() {
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  ::bind(listener, reinterpret_cast<sockaddr*>(&address), size);
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
  ::close(listener);
  return ntohs(address.sin_port);
}

TEST(ShellPrinting, APrinterThatIsNotThere) {
  const TempDir dir;
  dir.write("job.txt", numberedFile(3));
  struct Case {
    std::string port;
    std::string message;
  };
  const std::string missing = (dir.path() / "com1").string();
  const std::string refused = "socket://127.0.0.1:" + std::to_string(closedPort());
  const Case cases[] = {
      {missing, "pagewerk: " + missing + ": Device unavailable\n"},
      {refused, "pagewerk: Device Timeout: no printer answered on " + refused + "\n"},
  };
  for (const Case& c : cases) {
    for (const char* command : {"print job.txt", "send job.txt", "reset", "status"}) {
      SCOPED_TRACE(c.port + " " + command);
      const CommandRun run = runInShell(
          dir.path(), "\"$PAGEWERK\" " + std::string(command) + " --port " + shellQuoted(c.port) + " > out 2> err");
      EXPECT_EQ(run.status, 1);
      EXPECT_LT(run.took, 6s);
      EXPECT_EQ(fileText(dir.path() / "err"), c.message);
      EXPECT_EQ(fileText(dir.path() / "out"), "");
    }
  }
}

// With --wait the command tries again until the printer comes up; the job
// it then prints is the whole job.
TEST(ShellPrinting, WaitTriesAgainUntilThePrinterIsThere) {
  const TempDir dir;
  dir.write("job.txt", numberedFile(3));
  const std::string link = (dir.path() / "com1").string();
  std::future<CommandRun> run = std::async(std::launch::async, [&] {
    return runInShell(dir.path(), "\"$PAGEWERK\" print --wait 10 --port " + shellQuoted(link) + " job.txt 2> err");
  });
  std::this_thread::sleep_for(3s);
  const VirtualPrinter printer(dir.path());
  const CommandRun done = run.get();
  EXPECT_EQ(done.status, 0) << fileText(dir.path() / "err");
  EXPECT_EQ(printer.settledCapture(), presetOneTextJob(3));
  // And --wait gives up when its time is over.
  const CommandRun given = runInShell(dir.path(), "\"$PAGEWERK\" status --wait 2 --port " +
                                                      shellQuoted((dir.path() / "none").string()) + " 2> err");
  EXPECT_EQ(given.status, 1);
  EXPECT_GE(given.took, 2s);
  EXPECT_LT(given.took, 5s);
}

// A job whose PostScript fails at its start: the printer's error comes back
// while the rest is still being sent, and the job is exit status 3.
TEST(ShellPrinting, APostScriptErrorIsExitStatusThree) {
  const TempDir dir;
  std::string file = "%!PS\r\nfrobnicate\r\n";
  for (int i = 0; i < 40; ++i) file += "% padding that keeps the line busy a little longer\r\n";
  dir.write("bad.ps", file);
  dir.write("good.ps", postScriptFile);
  const VirtualPrinter printer(dir.path(), {}, 9600);
  const Printed bad = runAgainst(dir, printer, Line::pseudoTerminal, "\"$PAGEWERK\" send bad.ps");
  EXPECT_EQ(bad.run.status, 3) << bad.errors;
  EXPECT_NE(bad.errors.find("pagewerk: printer: %%[ Error: undefined; OffendingCommand: frobnicate ]%%\n"),
            std::string::npos)
      << bad.errors;
  EXPECT_EQ(bad.captured, postScriptJob(file));
  // An error in any of several jobs counts; the jobs after it still go.
  const Printed several = runAgainst(dir, printer, Line::pseudoTerminal, "\"$PAGEWERK\" send good.ps bad.ps good.ps");
  EXPECT_EQ(several.run.status, 3) << several.errors;
}

// SIGTERM in the middle of the text: the sending stops, the printer gets the
// interrupt and the end of job after what it had, and the status is 128 + 15.
TEST(ShellPrinting, SigtermInTheMiddleOfAJobEndsItOnThePrinter) {
  for (const char* signalName : {"TERM", "INT"}) {
    SCOPED_TRACE(signalName);
    const TempDir dir;
    dir.write("job.txt", numberedFile(300));
    const VirtualPrinter printer(dir.path(), {}, 9600);
    const CommandRun run = runInShell(
        // Job control, so that the program in the background does not start
        // with SIGINT ignored.
        dir.path(), "set -m; export PAGEWERK_COM1=" + shellQuoted(printer.link().string()) +
                        "; \"$PAGEWERK\" print job.txt 2> err & program=$!; "
                        "until [ \"$(stat -c %s capture 2>/dev/null || echo 0)\" -gt 1500 ]; do sleep 0.05; done; "
                        "kill -" + signalName + " $program; wait $program; echo $? > killed");
    EXPECT_EQ(run.status, 0);
    const std::string status = fileText(dir.path() / "killed");
    EXPECT_EQ(status, std::string(signalName) == "TERM" ? "143\n" : "130\n") << fileText(dir.path() / "err");
    const std::string captured = printer.settledCapture();
    ASSERT_GT(captured.size(), 1500u);
    EXPECT_TRUE(captured.ends_with("\x03\x04")) << captured.substr(captured.size() - 40);
    const std::string whole = presetOneTextJob(300);
    const std::string sent = captured.substr(0, captured.size() - 2);
    EXPECT_TRUE(whole.starts_with(sent)) << "what went before the interrupt is the job's own start";
    EXPECT_LT(sent.size(), whole.size() - 1000) << "the job went on after the signal";
  }
}

// On a terminal, standard error carries one progress line that is
// rewritten in place while the job goes, and is gone when it is over.
TEST(ShellPrinting, TheProgressLineOnATerminal) {
  const TempDir dir;
  dir.write("job.txt", numberedFile(600));
  const VirtualPrinter printer(dir.path(), {}, 9600);
  TmuxScreen tmux;
  tmux.start(std::string("\"") + PAGEWERK_BINARY + "\" print job.txt; echo done $?",
             {{"PAGEWERK_COM1", printer.link().string()}, {"LC_ALL", "C.UTF-8"}}, dir.path());
  // "job.txt: 2048 bytes of 10.6 KiB (18%), 0:09 left", once the rate is known.
  ASSERT_TRUE(tmux.waitFor("job.txt: ", 10s)) << tmux.text();
  ASSERT_TRUE(tmux.waitFor(" left", 5s)) << tmux.text();
  ASSERT_TRUE(tmux.waitFor("%), 0:", 5s)) << tmux.text();
  const std::string early = tmux.text();
  EXPECT_NE(early.find("pagewerk: printer: %%[ status: idle ]%%"), std::string::npos) << early;
  EXPECT_NE(early.find(" of "), std::string::npos) << early;
  std::size_t shown = 0;
  for (const std::string& row : tmux.rows()) shown += row.find("job.txt: ") != std::string::npos;
  EXPECT_EQ(shown, 1u) << "one progress line\n" << early;
  std::this_thread::sleep_for(1500ms);
  const std::string later = tmux.text();
  EXPECT_NE(later, early) << "the progress line did not move";
  ASSERT_TRUE(tmux.waitFor("done 0", 40s)) << tmux.text();
  std::size_t progressRows = 0;
  for (const std::string& row : tmux.rows()) progressRows += row.find("job.txt: ") != std::string::npos;
  EXPECT_EQ(progressRows, 0u) << tmux.text();
}

}  // namespace
}  // namespace pagewerk::testing
