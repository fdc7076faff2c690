// Reading a command's line: what each form of each option gives, and the
// one line that refuses a wrong one.
#include "shell/commands/command_options.hpp"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace pagewerk {
namespace {

using Arguments = std::vector<std::string>;

// A refusal is recorded as a failure without stopping the test: the caller gets a default request
// and its remaining checks still run.
CommandRequest accepted(const Arguments& arguments) {
  const auto read = readCommandLine(arguments);
  if (const auto* refused = std::get_if<UsageError>(&read)) {
    ADD_FAILURE() << "refused: " << refused->message;
    return {};
  }
  return std::get<CommandRequest>(read);
}

// The counterpart of accepted(). The text in parentheses stands in for a message, so a line
// wrongly accepted shows up plainly in the failed comparison.
std::string refusal(const Arguments& arguments) {
  const auto read = readCommandLine(arguments);
  const auto* refused = std::get_if<UsageError>(&read);
  return refused ? refused->message : "(accepted)";
}

TEST(CommandOptions, EachFormGivesItsValue) {
  struct Case {
    Arguments arguments;
    PrintStyle style;
    std::optional<std::string> output;
    std::vector<std::string> files;
  };
  // Presets are numbered from 1 on the command line but from 0 in the array, so "-s 6" gives
  // stylePresets[5]. Without a style option the first preset applies.
  const PrintStyle one = stylePresets[0];
  // A value may follow its option as the next argument, directly after the short form, or after
  // "=" in the long form. A lone "-" counts as a file, and after "--" even "-s" and "--help" are
  // files. Six numbers spell out a style, each from -32768 to 32767, with a plus sign allowed.
  const Case cases[] = {
      {{"convert"}, one, std::nullopt, {}},
      {{"convert", "a.txt", "-", "b.txt"}, one, std::nullopt, {"a.txt", "-", "b.txt"}},
      {{"convert", "-s", "6", "a.txt"}, stylePresets[5], std::nullopt, {"a.txt"}},
      {{"convert", "-s4"}, stylePresets[3], std::nullopt, {}},
      {{"convert", "--style", "2"}, stylePresets[1], std::nullopt, {}},
      {{"convert", "--style=3"}, stylePresets[2], std::nullopt, {}},
      {{"print", "--style", "10,11,700,-40,2,1"}, PrintStyle{10, 11, 700, -40, 2, 1}, std::nullopt, {}},
      {{"print", "--style", "-32768,32767,+5,0,0,0"}, PrintStyle{-32768, 32767, 5, 0, 0, 0}, std::nullopt, {}},
      {{"convert", "-o", "out.ps", "a.txt"}, one, "out.ps", {"a.txt"}},
      {{"convert", "--output=out.ps", "a.txt"}, one, "out.ps", {"a.txt"}},
      {{"convert", "-oout.ps"}, one, "out.ps", {}},
      {{"convert", "--", "-s", "--help"}, one, std::nullopt, {"-s", "--help"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const CommandRequest request = accepted(c.arguments);
    EXPECT_EQ(request.style, c.style);
    EXPECT_EQ(request.output, c.output);
    EXPECT_EQ(request.files, c.files);
    EXPECT_FALSE(request.help);
  }
}

TEST(CommandOptions, PrinterOptionsAndHelp) {
  const CommandRequest send = accepted({"send", "--port", "socket://127.0.0.1:9100", "--pdf", "raw", "--wait", "10",
                                        "x.pdf"});
  EXPECT_EQ(send.kind, CommandKind::send);
  EXPECT_EQ(send.port, "socket://127.0.0.1:9100");
  EXPECT_EQ(send.pdf, "raw");
  EXPECT_EQ(send.waitSeconds, 10);
  EXPECT_EQ(send.files, std::vector<std::string>{"x.pdf"});
  EXPECT_EQ(accepted({"print", "--encoding=latin1"}).encoding, "latin1");
  // Zero is the lowest wait allowed and must come through as a given value.
  EXPECT_EQ(accepted({"status", "--wait=0"}).waitSeconds, 0);
  // Help wins over mistakes that stand before it: "--frob" alone is refused, yet with "--help"
  // after it the line is accepted. The reader therefore cannot give up at the first wrong
  // argument.
  for (const Arguments& asked : {Arguments{"print", "--help"}, Arguments{"reset", "-h"},
                                 Arguments{"convert", "--frob", "--help"}, Arguments{"status", "file", "-h"}}) {
    SCOPED_TRACE(::testing::PrintToString(asked));
    EXPECT_TRUE(accepted(asked).help);
  }
}

// Options belong to particular commands: "--port" is good for send but unknown to convert. An
// option at the end of the line lacks its value, while the "-1" after "--wait" is taken as the
// value and fails on its range.
TEST(CommandOptions, RefusalsSayWhatIsWrong) {
  struct Case {
    Arguments arguments;
    std::string message;
  };
  const Case cases[] = {
      {{"frob"}, "unknown command 'frob'; see pagewerk --help"},
      {{"convert", "--frob"}, "unknown option '--frob' for convert; see pagewerk convert --help"},
      {{"convert", "-x"}, "unknown option '-x' for convert; see pagewerk convert --help"},
      {{"convert", "--port", "/dev/x"}, "unknown option '--port' for convert; see pagewerk convert --help"},
      {{"send", "-s", "1"}, "unknown option '-s' for send; see pagewerk send --help"},
      {{"print", "-o", "x"}, "unknown option '-o' for print; see pagewerk print --help"},
      {{"reset", "--pdf", "raw"}, "unknown option '--pdf' for reset; see pagewerk reset --help"},
      {{"print", "--password", "1"}, "unknown option '--password' for print; see pagewerk print --help"},
      {{"convert", "-s"}, "option '-s' needs a value; see pagewerk convert --help"},
      {{"print", "--wait"}, "option '--wait' needs a value; see pagewerk print --help"},
      {{"status", "--wait", "-1"}, "bad number of seconds '-1' for --wait: 0 to 86400"},
      {{"status", "--wait", "soon"}, "bad number of seconds 'soon' for --wait: 0 to 86400"},
      {{"reset", "file.ps"}, "reset takes no file ('file.ps'); see pagewerk reset --help"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    EXPECT_EQ(refusal(c.arguments), c.message);
  }
}

TEST(CommandOptions, StylesOutsideTheirRangeAreRefused) {
  // A single number must be from 1 to 6, and a list needs exactly six whole numbers. 32768 and
  // -32769 lie one step outside the range, and a trailing comma counts as one entry too many.
  for (const char* bad : {"0", "7", "-1", "x", "", "1,2,3,4,5", "1,2,3,4,5,6,7", "1,2,3,4,5,32768",
                          "1,2,3,4,5,-32769", "1,2,,4,5,6", "1,2,3,4,5,6,", "+-1,2,3,4,5,6", "1.5,2,3,4,5,6"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(styleNamed(bad), std::nullopt);
    // The same text goes through the command line as well. Only the start of the complaint is
    // compared, so the rest of the message may change freely.
    EXPECT_NE(refusal({"convert", "-s", bad}).find("bad style '" + std::string(bad) + "' for -s"), std::string::npos);
  }
}

}  // namespace
}  // namespace pagewerk
