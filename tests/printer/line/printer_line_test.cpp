/*
 * Exercises the printer's serial channel through the general channel calls: opening, sending,
 * reading and closing, against a line whose modem signals, intake and arrivals are set by the
 * test. Sent bytes pass through a queue of 512 and received ones wait in a buffer of 512, and most
 * tests fill one of them or hold it up. The test clock then shows how long a call waited, and
 * failureOf gives the number of the failure it ended with. Closing is part of what is tested,
 * since it must deliver or drop what is still queued.
 */
#include "printer/line/printer_line.hpp"

#include <gtest/gtest.h>

#include <string>

#include "console/session.hpp"
#include "printer/printer_fixture.hpp"
#include "console/answers/answers.hpp"
#include "support/failure_of.hpp"

namespace pagewerk {
namespace {

using testing::PrinterFixture;

using testing::failureOf;

TEST(PrinterLine, SendsItemsUnchangedAndALineEndAsThirteenAlone) {
  PrinterFixture f;
  f.openLine();
  // The length is given so that exactly these six bytes go out; control codes such as 4, 10 and 26
  // must pass untranslated.
  putText(*f.t, 2, std::string("a\x04\x09\x0a\x14\x1a", 6));
  putInteger(*f.t, 2, -7);
  putInteger(*f.t, 2, 12);
  endLine(*f.t, 2);
  closeChannel(*f.t, {2});
  // A number is followed by a blank, and a positive one has a blank where its sign would be: "-7 "
  // and " 12 " join to "-7  12 ".
  EXPECT_EQ(f.line.sent(), std::string("a\x04\x09\x0a\x14\x1a", 6) + "-7  12 \r");
}

TEST(PrinterLine, AtEndAndPendingBytesFollowTheReceiveBuffer) {
  PrinterFixture f;
  f.openLine();
  EXPECT_TRUE(atEnd(*f.t, 2));
  EXPECT_EQ(pendingBytes(*f.t, 2), 0);
  f.line.receive("abc");
  EXPECT_FALSE(atEnd(*f.t, 2));
  EXPECT_EQ(pendingBytes(*f.t, 2), 3);
  EXPECT_EQ(readBytes(*f.t, 2, 2), "ab");
  EXPECT_EQ(pendingBytes(*f.t, 2), 1);
  // The count comes before the channel: one byte from channel 2.
  EXPECT_EQ(readBytes(*f.t, 1, 2), "c");
  EXPECT_TRUE(atEnd(*f.t, 2));
  closeChannel(*f.t, {2});
}

TEST(PrinterLine, OpeningDiscardsWhatAnEarlierOpenLeftBehind) {
  PrinterFixture f;
  f.openLine();
  // Left unread on purpose; after reopening it must not pass for a reply to the next job.
  f.line.receive("old");
  closeChannel(*f.t, {2});
  f.openLine();
  EXPECT_TRUE(atEnd(*f.t, 2));
  closeChannel(*f.t, {2});
}

TEST(PrinterLine, The513thUnreadByteIsLostAndTheNextReadFailsWith69) {
  PrinterFixture f;
  f.openLine();
  f.line.receive(std::string(512, 'x'));
  // Arriving at a full buffer, this byte is dropped without disturbing the 512 before it. The loss
  // is reported later, by the read.
  f.line.receive("y");
  EXPECT_EQ(pendingBytes(*f.t, 2), 512);
  EXPECT_EQ(failureOf([&] { readBytes(*f.t, 512, 2); }), failure::bufferOverflow);
  // The record is cleared by the failure; the bytes that fitted are still there.
  EXPECT_EQ(readBytes(*f.t, 512, 2), std::string(512, 'x'));
  closeChannel(*f.t, {2});
}

TEST(PrinterLine, AReceiveErrorFailsWith57AndClearsBothRecords) {
  PrinterFixture f;
  f.openLine();
  // One byte too many, so an overflow is on record as well when the receive error comes. The first
  // read reports 57 and the second succeeds, which shows that the overflow does not surface
  // afterwards as 69.
  f.line.receive(std::string(513, 'x'));
  f.line.receiveError();
  EXPECT_EQ(failureOf([&] { readBytes(*f.t, 1, 2); }), failure::deviceIoError);
  EXPECT_EQ(readBytes(*f.t, 1, 2), "x");
  closeChannel(*f.t, {2});
}

TEST(PrinterLine, ReadBytesWaitsForBytesStillToCome) {
  PrinterFixture f;
  f.openLine();
  f.line.receive("a");
  f.line.receiveAt(700, "bc");
  // Asks for more than has arrived, so the call blocks until the third byte is there at 700 ms.
  EXPECT_EQ(readBytes(*f.t, 3, 2), "abc");
  EXPECT_EQ(f.t.clock.elapsedMs(), 700);
  closeChannel(*f.t, {2});
}

TEST(PrinterLine, SendingWaitsForClearToSendAndDataSetReady) {
  PrinterFixture f;
  f.openLine();
  f.line.modemLinesAt(0, false, true);
  // Comes within the 60 seconds a send may wait, so the byte goes out late but without a failure.
  f.line.modemLinesAt(30000, true, true);
  putText(*f.t, 2, "x");
  EXPECT_EQ(f.t.clock.elapsedMs(), 30000);
  EXPECT_EQ(f.line.sent(), "x");
  closeChannel(*f.t, {2});
}

TEST(PrinterLine, ClearToSendOffFor60SecondsFailsWith24AndTheByteIsNotSent) {
  // One signal is off at a time, which proves that either alone holds the byte back.
  for (const bool clearToSend : {false, true}) {
    SCOPED_TRACE(clearToSend ? "Data Set Ready off" : "Clear To Send off");
    PrinterFixture f;
    f.openLine();
    putText(*f.t, 2, "a");
    f.line.setModemLines(clearToSend, !clearToSend);
    EXPECT_EQ(failureOf([&] { putText(*f.t, 2, "bc"); }), failure::deviceTimeout);
    EXPECT_EQ(f.t.clock.elapsedMs(), 60000);
    EXPECT_EQ(f.line.queued(), 0u);
    // Both signals are on again before the close, so an off signal cannot be why "bc" is missing
    // from what was sent.
    f.line.setModemLines(true, true);
    closeChannel(*f.t, {2});
    EXPECT_EQ(f.line.sent(), "a");
  }
}

TEST(PrinterLine, TheProgramRunsAtMost512BytesAheadOfTheLine) {
  PrinterFixture f;
  f.openLine();
  f.line.setTaking(false);
  f.line.at(9000, [](testing::MemoryLine& line) { line.setTaking(true); });
  // Exactly fills the queue, so the call returns with no time passed although the line takes
  // nothing yet.
  putText(*f.t, 2, std::string(512, 'a'));
  EXPECT_EQ(f.t.clock.elapsedMs(), 0);
  EXPECT_EQ(f.line.queued(), 512u);
  putText(*f.t, 2, "b");  // waits for room
  EXPECT_EQ(f.t.clock.elapsedMs(), 9000);
  closeChannel(*f.t, {2});
  EXPECT_EQ(f.line.sent(), std::string(512, 'a') + "b");
}

TEST(PrinterLine, ALineThatTakesNothingFor60SecondsFailsWith24) {
  PrinterFixture f;
  f.openLine();
  f.line.setTaking(false);
  // The first 512 bytes find room; the 513th waits for it in vain and fails.
  EXPECT_EQ(failureOf([&] { putText(*f.t, 2, std::string(513, 'a')); }), failure::deviceTimeout);
  EXPECT_EQ(f.t.clock.elapsedMs(), 60000);
  EXPECT_EQ(f.line.queued(), 512u);
  closeChannel(*f.t, {2});
}

// The job has failed: the close does not wait out a second stop for it.
TEST(PrinterLine, AfterADeviceTimeoutTheCloseDropsWhatIsQueuedAtOnce) {
  for (const bool linesOff : {false, true}) {
    SCOPED_TRACE(linesOff ? "Data Set Ready off" : "a line that takes nothing");
    PrinterFixture f;
    f.openLine();
    f.line.setTaking(false);
    if (linesOff) f.line.setModemLines(true, false);
    EXPECT_EQ(failureOf([&] { putText(*f.t, 2, std::string(513, 'a')); }), failure::deviceTimeout);
    EXPECT_EQ(f.t.clock.elapsedMs(), 60000);
    closeChannel(*f.t, {2});
    // Still 60000: the close added no wait of its own.
    EXPECT_EQ(f.t.clock.elapsedMs(), 60000);
    EXPECT_EQ(f.line.sent(), "");
    EXPECT_FALSE(f.line.isOpen());
    EXPECT_EQ(f.t->channels.find(2), nullptr);
  }
}

TEST(PrinterLine, CloseDeliversEverythingQueuedOnceTheLineComesBack) {
  PrinterFixture f;
  f.openLine();
  f.line.setTaking(false);
  putText(*f.t, 2, "queued");
  // Clear To Send goes off before the line starts taking again; otherwise nothing would hold the
  // bytes back when the close begins. The signal returns at 59000 ms, just inside the 60 seconds.
  f.line.setModemLines(false, true);
  f.line.setTaking(true);
  f.line.modemLinesAt(59000, true, true);
  closeChannel(*f.t, {2});
  EXPECT_EQ(f.line.sent(), "queued");
  EXPECT_EQ(f.t.clock.elapsedMs(), 59000);
  EXPECT_FALSE(f.line.isOpen());
  EXPECT_EQ(f.t->channels.find(2), nullptr);
}

TEST(PrinterLine, CloseDropsWhatA60SecondStopKeepsBackWithoutFailing) {
  PrinterFixture f;
  f.openLine();
  f.line.setTaking(false);
  putText(*f.t, 2, "stuck");
  f.line.setModemLines(true, false);
  f.line.setTaking(true);
  // No failure came before this, so the close waits its full 60 seconds, then drops the bytes and
  // returns normally; an exception here would fail the test.
  closeChannel(*f.t, {2});
  EXPECT_EQ(f.t.clock.elapsedMs(), 60000);
  EXPECT_EQ(f.line.sent(), "");
  EXPECT_FALSE(f.line.isOpen());
}

TEST(PrinterLine, AVanishedDeviceCountsAsDataSetReadyOff) {
  PrinterFixture f;
  f.openLine();
  f.line.vanish();
  EXPECT_EQ(failureOf([&] { putText(*f.t, 2, "x"); }), failure::deviceTimeout);
  EXPECT_EQ(f.t.clock.elapsedMs(), 60000);
  // Nothing will come from it either.
  EXPECT_EQ(failureOf([&] { readBytes(*f.t, 1, 2); }), failure::deviceIoError);
  closeChannel(*f.t, {2});
}

TEST(PrinterLine, ClosingAVanishedDeviceDropsWhatIsQueuedAtOnce) {
  PrinterFixture f;
  f.openLine();
  f.line.setTaking(false);
  putText(*f.t, 2, "queued");
  f.line.vanish();
  // Unlike a signal that is merely off, a vanished device gives the close nothing to wait for.
  closeChannel(*f.t, {2});
  EXPECT_EQ(f.t.clock.elapsedMs(), 0);
  EXPECT_EQ(f.line.sent(), "");
  EXPECT_FALSE(f.line.isOpen());
}

TEST(PrinterLine, OnlyTheFirstSerialPortExists) {
  PrinterFixture f;
  EXPECT_EQ(failureOf([&] { openChannel(*f.t, "COM2:9600,N,8,1", 2, 512, ChannelMode::randomAccess); }),
            failure::deviceUnavailable);
  EXPECT_EQ(f.t->channels.find(2), nullptr);
}

TEST(PrinterLine, DataSetReadyOffAtOpenFailsWith24AndLeavesNothingOpen) {
  PrinterFixture f;
  f.line.setModemLines(true, false);
  // The device is opened before Data Set Ready is waited for, so a time-out has to close it again
  // and leave channel 2 free.
  EXPECT_EQ(failureOf([&] { f.openLine(); }), failure::deviceTimeout);
  EXPECT_EQ(f.t.clock.elapsedMs(), 5000);
  EXPECT_FALSE(f.line.isOpen());
  EXPECT_EQ(f.t->channels.find(2), nullptr);
}

TEST(PrinterLine, TheBreakKeyEndsALongSend) {
  PrinterFixture f;
  f.openLine();
  f.line.setModemLines(false, true);
  f.t.terminal.pressAt(1000, KeyEvent::character(3));
  try {
    putText(*f.t, 2, "x");
    FAIL() << "the break key did not end the wait";
  } catch (const Failure& ending) {
    EXPECT_EQ(ending.kind(), Failure::Kind::breakKey);
  }
  // The key comes at 1000 ms, which leaves the wait 200 ms to notice it.
  EXPECT_LT(f.t.clock.elapsedMs(), 1200);
  closeChannel(*f.t, {2});
}

// After the break key the program is on its way out: whatever way the line
// is stuck, neither the close nor a last send keeps it more than a second.
TEST(PrinterLine, AfterTheBreakKeyEveryWaitOfTheLineEndsWithinASecond) {
  // Each case has one of the three conditions false, so the line is stuck for a single reason.
  struct Stuck {
    const char* name;
    bool taking, clearToSend, dataSetReady;
  };
  for (const Stuck stuck : {Stuck{"a line that takes nothing", false, true, true},
                            Stuck{"Clear To Send off", true, false, true},
                            Stuck{"Data Set Ready off", true, true, false}}) {
    SCOPED_TRACE(stuck.name);
    PrinterFixture f;
    f.openLine();
    // False in all three cases, since each has one condition off. The first 300 bytes therefore
    // stay queued, and the case's own state is set just afterwards.
    f.line.setTaking(stuck.taking && stuck.clearToSend && stuck.dataSetReady);
    putText(*f.t, 2, std::string(300, 'a'));
    f.line.setTaking(stuck.taking);
    f.line.setModemLines(stuck.clearToSend, stuck.dataSetReady);
    f.t.terminal.pressAt(2000, KeyEvent::character(3));
    // Gives false both when the send succeeds and when it fails for another reason. The send
    // cannot simply be queued: 300 and 600 bytes are more than the 512 that fit.
    auto broken = [&] {
      try {
        putText(*f.t, 2, std::string(600, 'b'));
      } catch (const Failure& ending) {
        return ending.kind() == Failure::Kind::breakKey;
      }
      return false;
    };
    EXPECT_TRUE(broken());
    const long long brokeAt = f.t.clock.elapsedMs();
    EXPECT_LT(brokeAt, 2100);
    // A last word to the printer on the way out gives up too.
    EXPECT_EQ(failureOf([&] { putText(*f.t, 2, std::string(600, 'c')); }), failure::deviceTimeout);
    EXPECT_LE(f.t.clock.elapsedMs() - brokeAt, 1000);
    // Timed afresh, because the close gets up to a second of its own after the one the last send
    // may have used.
    const long long closing = f.t.clock.elapsedMs();
    closeChannel(*f.t, {2});
    EXPECT_LE(f.t.clock.elapsedMs() - closing, 1000);
    EXPECT_FALSE(f.line.isOpen());
    EXPECT_EQ(f.t->channels.find(2), nullptr);
  }
}

// The break taken at a question (the style menu) while the line is stuck:
// the close that follows is as short.
TEST(PrinterLine, ABreakAtAQuestionLeavesACloseOfAtMostASecond) {
  PrinterFixture f;
  f.openLine();
  f.line.setTaking(false);
  // Fits into the queue, so this send does not wait and the break is first met at the question.
  putText(*f.t, 2, std::string(400, 'a'));
  f.t.terminal.press(KeyEvent::character(3));
  try {
    inputString(*f.t, "Choice", true);
    FAIL() << "the break key did not end the question";
  } catch (const Failure& ending) {
    EXPECT_EQ(ending.kind(), Failure::Kind::breakKey);
  }
  const long long closing = f.t.clock.elapsedMs();
  closeChannel(*f.t, {2});
  EXPECT_LE(f.t.clock.elapsedMs() - closing, 1000);
  EXPECT_FALSE(f.line.isOpen());
}

}  // namespace
}  // namespace pagewerk
