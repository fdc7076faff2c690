// Ctrl-C or Ctrl-Break while an answer is read ends the whole program.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "console/files/channel.hpp"
#include "console/terminal/key.hpp"
#include "shell/program.hpp"
#include "support/test_session.hpp"

namespace pagewerk {
namespace {

using testing::TestSession;

// An open channel that only notes that it was closed.
class NotingChannel final : public Channel {
 public:
  explicit NotingChannel(bool& closed) : closed_(closed) {}
  ChannelMode mode() const override { return ChannelMode::output; }
  const std::string& fullPath() const override { return path_; }
  void write(std::string_view) override {}
  void writeLineEnd() override {}
  std::string readTextLine() override { return {}; }
  bool atEnd() override { return true; }
  std::string readBytes(int) override { return {}; }
  void close() override { closed_ = true; }

 private:
  bool& closed_;
  std::string path_ = "C:\\OPEN.TXT";
};

TEST(BreakKey, StopsWithBreakClosesEveryChannelAndWaitsForAKey) {
  for (const KeyEvent breakKey : {KeyEvent::character(3), KeyEvent::special(KeyCode::ctrlBreak)}) {
    TestSession t;
    bool closed = false;
    t->channels.install(7, std::make_unique<NotingChannel>(closed));
    t.terminal.type("12");
    t.terminal.press(breakKey);
    t.terminal.type("zz");  // typed ahead: discarded, not the awaited key
    t.terminal.pressAt(5000, KeyEvent::character('k'));
    t.terminal.typeAt(9000, "5\n");  // nothing of the program runs after the break
    EXPECT_EQ(runProgram(*t), 0);
    EXPECT_TRUE(closed);
    EXPECT_EQ(t->channels.find(7), nullptr);
    EXPECT_EQ(t.terminal.row(12), "Choice? 12*Break*");
    EXPECT_EQ(t.terminal.row(13), "Hit any key to return to system");
    EXPECT_EQ(t->screen.cursorRow(), 14);
    EXPECT_EQ(t.clock.elapsedMs(), 5000);  // the key at 5 s ended the wait
    EXPECT_EQ(t.terminal.keysLeft(), 2u);  // "5" and Enter were never read
  }
}

TEST(BreakKey, WithEitherSideRedirectedTheProgramEndsWithoutWaiting) {
  for (const auto& [input, output] : {std::pair{true, false}, std::pair{false, true}, std::pair{true, true}}) {
    SCOPED_TRACE(std::string("input ") + (input ? "redirected" : "a terminal") + ", output " +
                 (output ? "redirected" : "a terminal"));
    TestSession t;
    t.terminal.setRedirected(input, output);
    bool closed = false;
    t->channels.install(3, std::make_unique<NotingChannel>(closed));
    t.terminal.press(KeyEvent::character(3));
    t.terminal.pressAt(5000, KeyEvent::character('k'));
    EXPECT_EQ(runProgram(*t), 0);
    EXPECT_TRUE(closed);
    EXPECT_EQ(t.terminal.row(12), "Choice? *Break*");
    EXPECT_EQ(t.terminal.row(13), "");
    EXPECT_EQ(t.terminal.keysLeft(), 1u);
    EXPECT_EQ(t.clock.elapsedMs(), 0);
  }
}

}  // namespace
}  // namespace pagewerk
