/*
 * Runs the conversion inside a test session: a scratch drive holds IN.TXT, typed keys answer the
 * questions, and the output file, the screen text or the failure number is compared. A run that
 * should finish goes through convert(), which also checks that its keys were used up and no
 * channel stayed open; one that should throw goes through failureNumberOf(). The last test enters
 * by the menu instead, to see what becomes of a failure the conversion lets out.
 */
#include "pages/convert_to_postscript.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "console/files/channels.hpp"
#include "console/failure.hpp"
#include "shell/program.hpp"
#include "support/screen_transcript.hpp"
#include "support/test_session.hpp"
#include "worked_example.hpp"

namespace pagewerk {
namespace {

using testing::ScreenTranscript;
using testing::TestSession;

using testing::workedInput;
using testing::workedOutput;
const std::string& prologue = testing::workedPrologue;

// The transcript is compared as raw screen bytes, so the rule is a row of 0xCD. The count must not
// be negative: the cast would turn it into a huge length.
std::string rule(int count) { return std::string(static_cast<std::size_t>(count), '\xCD'); }

// Converts IN.TXT with the given keys; returns the screen transcript.
std::string convert(TestSession& t, const std::string& keys) {
  ScreenTranscript transcript(t->screen);
  t.terminal.type(keys);
  convertToPostScript(*t, "IN.TXT");
  // A key left over means that a question the test answers was never asked.
  EXPECT_EQ(t.terminal.keysLeft(), 0u);
  EXPECT_EQ(freeChannel(*t), 1) << "a channel was left open";
  return transcript.text;
}

// Gives 0 when the conversion ends without a failure; leftover keys and open channels are not
// checked here.
std::int16_t failureNumberOf(TestSession& t, const std::string& keys) {
  t.terminal.type(keys);
  try {
    convertToPostScript(*t, "IN.TXT");
  } catch (const Failure& failure) {
    return failure.number();
  }
  return 0;
}

TEST(ConvertToPostScript, WorkedExampleByteForByteWithTheDialogueInOrder) {
  TestSession t;
  t.drive.write("IN.TXT", workedInput);
  const std::string shown = convert(t, "OUT.PS\n1\n");
  EXPECT_EQ(t.drive.read("OUT.PS"), workedOutput);
  // The size on its own pins the length of the shared expected text too.
  EXPECT_EQ(t.drive.read("OUT.PS").size(), 195u);
  const std::string notices =
      "Output file name ? OUT.PS\n"
      " Even though the output is only to a file, the size of print must\n"
      " be specified now so that the proper page-breaks can be calculated.\n"
      "\n STYLE OF PRINTING \n\n";
  EXPECT_EQ(shown.substr(0, notices.size()), notices);
  const std::string ending = " Select printing option :1\n" + rule(20) + " FILE BEING WRITTEN " + rule(20) + "\n";
  // With a shorter transcript the unsigned subtraction below would wrap round and substr would
  // throw.
  ASSERT_GE(shown.size(), ending.size());
  EXPECT_EQ(shown.substr(shown.size() - ending.size()), ending);
}

TEST(ConvertToPostScript, EmptyOutputNameCancelsWithoutMakingAFile) {
  TestSession t;
  t.drive.write("IN.TXT", workedInput);
  EXPECT_EQ(convert(t, "\n"), "Output file name ? \n");
  // The one entry left is IN.TXT.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(t.drive.path()), {}), 1);
}

TEST(ConvertToPostScript, ExistingOutputIsReplacedWithoutAQuestion) {
  TestSession t;
  t.drive.write("IN.TXT", workedInput);
  // Longer than the 195 bytes that replace it, so a tail of the old file would show.
  t.drive.write("OUT.PS", std::string(5000, 'o'));
  convert(t, "OUT.PS\n1\n");
  EXPECT_EQ(t.drive.read("OUT.PS"), workedOutput);
}

// The reading rules of a text file, as the stream sees them.
TEST(ConvertToPostScript, InputBytesReachTheStreamByTheReadingRules) {
  struct Case {
    const char* what;
    std::string input;
    std::string body;  // what follows the prologue
  };
  // The escape \x1A stands apart from the letters after it because a, b and c would be read as
  // more hex digits. In "a\nb\n\rc" the line feeds end a and b, the carriage return ends an empty
  // line, and c counts without a line end. The input with a zero byte needs its length given, or
  // the string would stop at the zero. After a closing form feed the page is already out, so no
  // last showpage with \x04 follows.
  const std::vector<Case> cases = {
      {"no bytes", "", ""},
      {"Ctrl-Z first", "\x1A" "abc\r\n", ""},
      {"Ctrl-Z ends the input", "a\r\nb\x1A" "c\r\n", " 18   745  moveto \r\n(a) showline \r\n(b) showline \r\n showpage \x04\r\n"},
      {"line feeds end lines", "a\nb\n\rc", " 18   745  moveto \r\n(a) showline \r\n(b) showline \r\n() showline \r\n(c) showline \r\n showpage \x04\r\n"},
      {"zero bytes dropped, high bytes kept", std::string("a\0b\xE9\r\n", 5),
       " 18   745  moveto \r\n(ab\xE9) showline \r\n showpage \x04\r\n"},
      {"a lone form feed is one empty page", "\f", " 18   745  moveto \r\n() showline \r\n showpage\r\n"},
      {"empty lines use slots", "\r\n\r\n", " 18   745  moveto \r\n() showline \r\n() showline \r\n showpage \x04\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestSession t;
    t.drive.write("IN.TXT", c.input);
    convert(t, "OUT.PS\n1\n");
    EXPECT_EQ(t.drive.read("OUT.PS"), prologue + c.body);
  }
}

TEST(ConvertToPostScript, ChannelFailuresAreNotTrapped) {
  {
    SCOPED_TRACE("the input file was removed after it was chosen");
    TestSession t;
    // No key is typed: the missing input is reported before any answer is needed.
    EXPECT_EQ(failureNumberOf(t, ""), failure::fileNotFound);
  }
  {
    SCOPED_TRACE("the output names the input file");
    TestSession t;
    t.drive.write("IN.TXT", workedInput);
    // The lower-case name still means the open input file, and the refusal has to come before its
    // contents are touched.
    EXPECT_EQ(failureNumberOf(t, "in.txt\n"), failure::fileAlreadyOpen);
    EXPECT_EQ(t.drive.read("IN.TXT"), workedInput);
  }
  {
    SCOPED_TRACE("a missing path");
    TestSession t;
    t.drive.write("IN.TXT", workedInput);
    EXPECT_EQ(failureNumberOf(t, "NODIR\\OUT.PS\n"), failure::pathNotFound);
  }
}

TEST(ConvertToPostScript, AnUntrappedFailureEndsTheProgramWithTheFatalReport) {
  TestSession t;
  t.drive.write("IN.TXT", workedInput);
  ScreenTranscript transcript(t->screen);
  t.terminal.setRedirected(true, true);
  // Menu choice 1, the input name, then the same name again for the output.
  t.terminal.type("1\nIN.TXT\nIN.TXT\n");
  EXPECT_EQ(runProgram(*t), 0);
  EXPECT_NE(transcript.text.find("Output file name ? IN.TXT\n\nFile already open in line 0 of module PAGEWERK"),
            std::string::npos)
      << transcript.text;
  EXPECT_EQ(freeChannel(*t), 1);
}

}  // namespace
}  // namespace pagewerk
