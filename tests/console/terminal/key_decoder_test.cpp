// Host input to key events: the ncurses codes and characters of a terminal,
// and the bytes of redirected standard input.
#include "console/terminal/key_decoder.hpp"

#include <curses.h>
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <string_view>

namespace pagewerk {
namespace {

using namespace std::chrono_literals;

// Codes above the fixed KEY_ constants of curses.h, so none can be mistaken for one of them. In
// order they stand for Ctrl with Left, Right, Home, End and PgDn. ncurses gives such keys their
// numbers at run time, which is why the decoder is told them instead of knowing them.
constexpr ModifiedKeyCodes madeUpCodes{600, 601, 602, 603, 604};

// The detail is the number of a function key, or what Alt was pressed with; the other keys leave
// it 0.
KeyEvent key(KeyCode code, int detail = 0) { return KeyEvent::special(code, detail); }
// The cast keeps codes from 128 to 255 as one unsigned byte, so chr(205) is the code page byte
// 205.
KeyEvent chr(int code) { return KeyEvent::character(static_cast<std::uint8_t>(code)); }

// One "(code,detail)" pair for each key, in order, and an empty text for no key. Comparing these
// texts checks the number and order of keys as well as their values, and a failure prints both
// lists in readable form.
std::string describe(const std::vector<KeyEvent>& keys) {
  std::string text;
  for (const auto& k : keys) text += "(" + std::to_string(k.code) + "," + std::to_string(k.detail) + ")";
  return text;
}

// An input that is decided on its own, with no wait for what follows. An empty expected list means
// that the input is dropped without a key.
struct OneInput {
  const char* name;
  HostInput input;
  std::vector<KeyEvent> expected;
};

class OneInputDecodes : public ::testing::TestWithParam<OneInput> {};

TEST_P(OneInputDecodes, ToItsKey) {
  KeyDecoder decoder(madeUpCodes);
  // The time does not matter here, because none of these inputs opens a window.
  const auto keys = decoder.feed(GetParam().input, TimePoint{});
  EXPECT_EQ(describe(keys), describe(GetParam().expected));
  // No expiry means that nothing is held back. That must also be so for the inputs that give no
  // key, or the caller would wait on a deadline for nothing.
  EXPECT_FALSE(decoder.expiry().has_value());
}

// Several inputs may end in one key: KEY_BACKSPACE, 127 and 8 all give 8. The typed house sign
// gives 127 all the same, so that byte is told apart by how it came. Typed characters whose code
// page byte is a control code, such as the heart at 3, give no key, or they would act as Ctrl-C. A
// key code without a meaning gives the key "other", whereas a resize gives nothing at all.
INSTANTIATE_TEST_SUITE_P(
    Terminal, OneInputDecodes,
    ::testing::Values(
        OneInput{"Up", HostInput::keyCode(KEY_UP), {key(KeyCode::up)}},
        OneInput{"Down", HostInput::keyCode(KEY_DOWN), {key(KeyCode::down)}},
        OneInput{"Left", HostInput::keyCode(KEY_LEFT), {key(KeyCode::left)}},
        OneInput{"Right", HostInput::keyCode(KEY_RIGHT), {key(KeyCode::right)}},
        OneInput{"Home", HostInput::keyCode(KEY_HOME), {key(KeyCode::home)}},
        OneInput{"End", HostInput::keyCode(KEY_END), {key(KeyCode::end)}},
        OneInput{"KeypadHome", HostInput::keyCode(KEY_A1), {key(KeyCode::home)}},
        OneInput{"KeypadEnd", HostInput::keyCode(KEY_C1), {key(KeyCode::end)}},
        OneInput{"Ins", HostInput::keyCode(KEY_IC), {key(KeyCode::insert)}},
        OneInput{"Del", HostInput::keyCode(KEY_DC), {key(KeyCode::del)}},
        OneInput{"PgUp", HostInput::keyCode(KEY_PPAGE), {key(KeyCode::pageUp)}},
        OneInput{"PgDn", HostInput::keyCode(KEY_NPAGE), {key(KeyCode::pageDown)}},
        OneInput{"CtrlLeft", HostInput::keyCode(600), {key(KeyCode::ctrlLeft)}},
        OneInput{"CtrlRight", HostInput::keyCode(601), {key(KeyCode::ctrlRight)}},
        OneInput{"CtrlHome", HostInput::keyCode(602), {key(KeyCode::ctrlHome)}},
        OneInput{"CtrlEnd", HostInput::keyCode(603), {key(KeyCode::ctrlEnd)}},
        OneInput{"CtrlPgDn", HostInput::keyCode(604), {key(KeyCode::ctrlPageDown)}},
        OneInput{"F1", HostInput::keyCode(KEY_F(1)), {key(KeyCode::function, 1)}},
        OneInput{"F12", HostInput::keyCode(KEY_F(12)), {key(KeyCode::function, 12)}},
        OneInput{"BackspaceKeyCode", HostInput::keyCode(KEY_BACKSPACE), {chr(8)}},
        OneInput{"BackspaceDel127", HostInput::character(127), {chr(8)}},
        OneInput{"BackspaceCtrlH", HostInput::character(8), {chr(8)}},
        OneInput{"EnterKeyCode", HostInput::keyCode(KEY_ENTER), {chr(13)}},
        OneInput{"EnterCarriageReturn", HostInput::character(13), {chr(13)}},
        OneInput{"CtrlJIsNotEnter", HostInput::character(10), {chr(10)}},
        OneInput{"Tab", HostInput::character(9), {chr(9)}},
        OneInput{"CtrlA", HostInput::character(1), {chr(1)}},
        OneInput{"CtrlC", HostInput::character(3), {chr(3)}},
        OneInput{"CtrlQ", HostInput::character(17), {chr(17)}},
        OneInput{"CtrlS", HostInput::character(19), {chr(19)}},
        OneInput{"CtrlV", HostInput::character(22), {chr(22)}},
        OneInput{"CtrlZ", HostInput::character(26), {chr(26)}},
        OneInput{"CtrlTIgnored", HostInput::character(20), {}},
        OneInput{"NullKey", HostInput::character(0), {key(KeyCode::nullKey)}},
        OneInput{"Letter", HostInput::character('a'), {chr('a')}},
        OneInput{"Tilde", HostInput::character('~'), {chr('~')}},
        OneInput{"TypedUmlautIsItsCodePageByte", HostInput::character(U'ü'), {chr(129)}},
        OneInput{"TypedBoxLineIsItsCodePageByte", HostInput::character(U'═'), {chr(205)}},
        OneInput{"TypedHouseIsCode127", HostInput::character(U'⌂'), {chr(127)}},
        OneInput{"TypedHeartIsNotTheBreakKey", HostInput::character(U'♥'), {}},
        OneInput{"TypedPilcrowIsNotCtrlT", HostInput::character(U'¶'), {}},
        OneInput{"CharacterOutsideTheCodePage", HostInput::character(U'€'), {}},
        OneInput{"ResizeIsNoKey", HostInput::keyCode(KEY_RESIZE), {}},
        OneInput{"BreakKey", HostInput::keyCode(KEY_BREAK), {key(KeyCode::ctrlBreak)}},
        OneInput{"FindIsHome", HostInput::keyCode(KEY_FIND), {key(KeyCode::home)}},
        OneInput{"SelectIsEnd", HostInput::keyCode(KEY_SELECT), {key(KeyCode::end)}},
        OneInput{"SuspendKeyIsCtrlZ", HostInput::keyCode(KEY_SUSPEND), {chr(26)}},
        OneInput{"UnknownKeyCode", HostInput::keyCode(KEY_B2), {key(KeyCode::other)}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeyDecoder, TerminalWithoutModifiedKeysStillDecodesItsPlainKeys) {
  // A terminal that names no codes for the modified keys. Code 600, Ctrl-Left in the other tests,
  // is then an unknown key and must not match an unset entry.
  KeyDecoder decoder(ModifiedKeyCodes{});
  EXPECT_EQ(describe(decoder.feed(HostInput::keyCode(KEY_LEFT), TimePoint{})), describe({key(KeyCode::left)}));
  EXPECT_EQ(describe(decoder.feed(HostInput::keyCode(600), TimePoint{})), describe({key(KeyCode::other)}));
}

// Esc and Alt share byte 27: what follows it, and how soon, tells them apart.
struct EscapeCase {
  const char* name;
  // The input that comes after the Esc.
  HostInput next;
  // The time between the Esc and the next input, compared with the decoder's window.
  Milliseconds after;
  // What the second feed returns. A late input gives two keys here, since the held Esc comes out
  // in front of it.
  std::vector<KeyEvent> expected;
};

class AfterEscape : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(AfterEscape, Decodes) {
  KeyDecoder decoder(madeUpCodes);
  const TimePoint start{1000ms};
  // Esc alone cannot be decided yet, so it gives no key and is held.
  EXPECT_TRUE(decoder.feed(HostInput::character(27), start).empty());
  const auto keys = decoder.feed(GetParam().next, start + GetParam().after);
  EXPECT_EQ(describe(keys), describe(GetParam().expected));
}

// The window includes its last moment: an input exactly altWindow after the Esc is still Alt, and
// one millisecond later it is Esc and then the input. Alt keeps the character as it came, so
// Backspace is 127 here and not the 8 it gives alone. A key code has no character, and its detail
// is 0.
INSTANTIATE_TEST_SUITE_P(
    Terminal, AfterEscape,
    ::testing::Values(
        EscapeCase{"LetterAtOnceIsAlt", HostInput::character('x'), 0ms, {key(KeyCode::alt, 'x')}},
        EscapeCase{"CapitalInTimeIsAlt", HostInput::character('Q'), KeyDecoder::altWindow, {key(KeyCode::alt, 'Q')}},
        EscapeCase{"LetterLateIsEscThenLetter", HostInput::character('x'), KeyDecoder::altWindow + 1ms,
                   {chr(27), chr('x')}},
        EscapeCase{"DigitIsAlt", HostInput::character('5'), 0ms, {key(KeyCode::alt, '5')}},
        EscapeCase{"DotIsAlt", HostInput::character('.'), KeyDecoder::altWindow, {key(KeyCode::alt, '.')}},
        EscapeCase{"BackspaceIsAlt", HostInput::character(127), 0ms, {key(KeyCode::alt, 127)}},
        EscapeCase{"EnterIsAlt", HostInput::character(13), 0ms, {key(KeyCode::alt, 13)}},
        EscapeCase{"KeyCodeIsAlt", HostInput::keyCode(KEY_UP), 0ms, {key(KeyCode::alt, 0)}},
        EscapeCase{"DigitLateIsEscThenDigit", HostInput::character('5'), KeyDecoder::altWindow + 1ms,
                   {chr(27), chr('5')}},
        EscapeCase{"EnterLateIsEscThenEnter", HostInput::character(13), KeyDecoder::altWindow + 1ms,
                   {chr(27), chr(13)}},
        EscapeCase{"SecondEscWaitsForTheKeyAltGoesWith", HostInput::character(27), 0ms, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Escape sequences that ncurses did not match (the terminal's entry does not
// list them) arrive as their characters, all at once.
struct SequenceCase {
  const char* name;
  // The characters without the leading Esc, which feedAtOnce puts in front.
  std::string afterEscape;
  std::vector<KeyEvent> expected;
};

class EscapeSequence : public ::testing::TestWithParam<SequenceCase> {};

// Feeds an Esc and then the characters, all at one time, so that no window can pass between them.
// The keys of every step are collected, so a key given out too early, before the final byte, shows
// up in the result. The cast to unsigned char keeps a byte above 127 from turning negative.
std::vector<KeyEvent> feedAtOnce(KeyDecoder& decoder, const std::string& afterEscape, TimePoint at) {
  std::vector<KeyEvent> keys = decoder.feed(HostInput::character(27), at);
  for (char c : afterEscape) {
    for (const KeyEvent& k : decoder.feed(HostInput::character(static_cast<unsigned char>(c)), at)) keys.push_back(k);
  }
  return keys;
}

TEST_P(EscapeSequence, IsOneKey) {
  KeyDecoder decoder(madeUpCodes);
  const TimePoint start{1000ms};
  EXPECT_EQ(describe(feedAtOnce(decoder, GetParam().afterEscape, start)), describe(GetParam().expected));
  // The final byte closes the sequence at once; nothing is left that would need a window to pass.
  EXPECT_FALSE(decoder.expiry().has_value());
  // What follows is decoded afresh.
  EXPECT_EQ(describe(decoder.feed(HostInput::character('a'), start)), describe({chr('a')}));
}

// The number after the semicolon is one more than the sum of Shift 1, Alt 2 and Ctrl 4. In "[1;6C"
// it is 6, so 5 is Ctrl and Shift, and the key is Ctrl-Right; in "[1;2D" it is Shift alone, which
// is dropped. Where there is no key of its own for Ctrl, as with Up, the plain key comes out. A
// sequence that is well formed but unknown is swallowed whole as one "other", however long it is,
// so none of its characters is typed.
INSTANTIATE_TEST_SUITE_P(
    Terminal, EscapeSequence,
    ::testing::Values(
        SequenceCase{"HomeVt220", "[1~", {key(KeyCode::home)}},
        SequenceCase{"HomeRxvt", "[7~", {key(KeyCode::home)}},
        SequenceCase{"HomeXterm", "[H", {key(KeyCode::home)}},
        SequenceCase{"HomeXtermApplication", "OH", {key(KeyCode::home)}},
        SequenceCase{"EndVt220", "[4~", {key(KeyCode::end)}},
        SequenceCase{"EndRxvt", "[8~", {key(KeyCode::end)}},
        SequenceCase{"EndXterm", "[F", {key(KeyCode::end)}},
        SequenceCase{"EndXtermApplication", "OF", {key(KeyCode::end)}},
        SequenceCase{"Ins", "[2~", {key(KeyCode::insert)}},
        SequenceCase{"Del", "[3~", {key(KeyCode::del)}},
        SequenceCase{"PgUp", "[5~", {key(KeyCode::pageUp)}},
        SequenceCase{"PgDn", "[6~", {key(KeyCode::pageDown)}},
        SequenceCase{"Up", "[A", {key(KeyCode::up)}},
        SequenceCase{"DownApplication", "OB", {key(KeyCode::down)}},
        SequenceCase{"Right", "[C", {key(KeyCode::right)}},
        SequenceCase{"LeftApplication", "OD", {key(KeyCode::left)}},
        SequenceCase{"ShiftLeft", "[1;2D", {key(KeyCode::left)}},
        SequenceCase{"RxvtShiftRight", "[c", {key(KeyCode::right)}},
        SequenceCase{"CtrlLeft", "[1;5D", {key(KeyCode::ctrlLeft)}},
        SequenceCase{"CtrlRightOldXterm", "[5C", {key(KeyCode::ctrlRight)}},
        SequenceCase{"CtrlLeftSs3", "O5D", {key(KeyCode::ctrlLeft)}},
        SequenceCase{"CtrlRightRxvt", "Oc", {key(KeyCode::ctrlRight)}},
        SequenceCase{"CtrlShiftRight", "[1;6C", {key(KeyCode::ctrlRight)}},
        SequenceCase{"CtrlHome", "[1;5H", {key(KeyCode::ctrlHome)}},
        SequenceCase{"CtrlEnd", "[1;5F", {key(KeyCode::ctrlEnd)}},
        SequenceCase{"CtrlEndVt220", "[4;5~", {key(KeyCode::ctrlEnd)}},
        SequenceCase{"CtrlHomeRxvt", "[7^", {key(KeyCode::ctrlHome)}},
        SequenceCase{"CtrlPgDn", "[6;5~", {key(KeyCode::ctrlPageDown)}},
        SequenceCase{"CtrlPgDnRxvt", "[6^", {key(KeyCode::ctrlPageDown)}},
        SequenceCase{"CtrlUpIsUp", "[1;5A", {key(KeyCode::up)}},
        SequenceCase{"AltDelIsDel", "[3;3~", {key(KeyCode::del)}},
        SequenceCase{"F1Ss3", "OP", {key(KeyCode::function, 1)}},
        SequenceCase{"F5", "[15~", {key(KeyCode::function, 5)}},
        SequenceCase{"F12", "[24~", {key(KeyCode::function, 12)}},
        SequenceCase{"F1LinuxConsole", "[[A", {key(KeyCode::function, 1)}},
        SequenceCase{"ShiftF3", "[1;2R", {key(KeyCode::function, 3)}},
        SequenceCase{"KeypadEnter", "OM", {chr(13)}},
        SequenceCase{"KeypadSeven", "Ow", {chr('7')}},
        SequenceCase{"KeypadMinus", "Om", {chr('-')}},
        SequenceCase{"BracketedPasteStart", "[200~", {key(KeyCode::other)}},
        SequenceCase{"BracketedPasteEnd", "[201~", {key(KeyCode::other)}},
        SequenceCase{"F13", "[25~", {key(KeyCode::other)}},
        SequenceCase{"UnknownFinal", "[1z", {key(KeyCode::other)}},
        SequenceCase{"PrivateMarker", "[?1;2c", {key(KeyCode::other)}},
        SequenceCase{"Intermediate", "[2 q", {key(KeyCode::other)}},
        SequenceCase{"FocusIn", "[I", {key(KeyCode::other)}},
        SequenceCase{"UnknownSs3", "Oz", {key(KeyCode::other)}},
        SequenceCase{"UnknownLinuxConsole", "[[Z", {key(KeyCode::other)}},
        SequenceCase{"ThreeNumbers", "[1;5;2D", {key(KeyCode::other)}},
        SequenceCase{"LongerThanAnyKey", "[" + std::string(40, '1') + "~", {key(KeyCode::other)}}),
    [](const auto& info) { return std::string(info.param.name); });

// A sequence that stops short is a key without a character: none of its
// bytes is typed, and what broke it off is a key of its own.
TEST(KeyDecoder, ASequenceCutShortTypesNothing) {
  struct Case {
    const char* name;
    std::string afterEscape;
    // The input that cannot continue the sequence and so breaks it off.
    HostInput next;
    std::vector<KeyEvent> expected;  // the held bytes given out, then the next input's key
  };
  // The breaking input gives two keys as a rule: one for the held bytes, then its own. A second
  // Esc gives only the first of them, because it is held in turn. "O" is the exception among the
  // held bytes: it may open a sequence, but it is also a plain letter, so Esc and O cut short are
  // Alt with O and not a key without a character.
  const std::vector<Case> cases = {
      {"a control code", "[1", HostInput::character(13), {key(KeyCode::other), chr(13)}},
      {"another Esc, held in turn", "[1;", HostInput::character(27), {key(KeyCode::other)}},
      {"a key code", "[", HostInput::keyCode(KEY_UP), {key(KeyCode::other), key(KeyCode::up)}},
      {"a character beyond ASCII", "[2", HostInput::character(U'ü'), {key(KeyCode::other), chr(129)}},
      {"Esc O and a digit: Alt with O", "O", HostInput::character(13), {key(KeyCode::alt, 'O'), chr(13)}},
      {"a parameter on the Linux console's form", "[[", HostInput::character('1'), {key(KeyCode::other), chr('1')}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KeyDecoder decoder(madeUpCodes);
    const TimePoint start{1000ms};
    // Nothing may come out before the next input; otherwise the keys compared below would not be
    // the whole answer.
    EXPECT_TRUE(feedAtOnce(decoder, c.afterEscape, start).empty());
    EXPECT_EQ(describe(decoder.feed(c.next, start)), describe(c.expected));
  }
  // The same held bytes, now ended by time and not by another input.
  for (const std::string afterEscape : {"[", "[1;5", "[[", "O"}) {
    SCOPED_TRACE("the window passes after Esc " + afterEscape);
    KeyDecoder decoder(madeUpCodes);
    const TimePoint start{1000ms};
    EXPECT_TRUE(feedAtOnce(decoder, afterEscape, start).empty());
    ASSERT_TRUE(decoder.expiry().has_value());
    // All bytes were fed at start, so the window of the last one ends one altWindow after it.
    EXPECT_EQ(*decoder.expiry(), start + KeyDecoder::altWindow);
    const auto given = decoder.expire(start + KeyDecoder::altWindow);
    // Only "O" makes a complete key with its Esc; the other beginnings mean nothing without a
    // final byte.
    EXPECT_EQ(describe(given), describe({afterEscape == "O" ? key(KeyCode::alt, 'O') : key(KeyCode::other)}));
    EXPECT_FALSE(decoder.expiry().has_value());
    // A late final byte is typed as itself.
    EXPECT_EQ(describe(decoder.feed(HostInput::character('~'), start + 1s)), describe({chr('~')}));
  }
}

// Each byte of a sequence keeps the sequence open for another window.
TEST(KeyDecoder, EachByteOfASequenceRenewsTheWindow) {
  KeyDecoder decoder(madeUpCodes);
  TimePoint at{1000ms};
  EXPECT_TRUE(decoder.feed(HostInput::character(27), at).empty());
  for (char c : std::string("[1;5")) {
    // Each byte comes at the last moment of the window opened by the one before. The final D
    // arrives five windows after the Esc, so a deadline counted from the Esc alone would have cut
    // the sequence off at the second byte.
    at += KeyDecoder::altWindow;
    EXPECT_TRUE(decoder.feed(HostInput::character(static_cast<unsigned char>(c)), at).empty());
  }
  at += KeyDecoder::altWindow;
  EXPECT_EQ(describe(decoder.feed(HostInput::character('D'), at)), describe({key(KeyCode::ctrlLeft)}));
}

// Esc twice: Alt with what follows the second Esc, a sequence included, so
// that none of Alt-Up's bytes is typed; Esc twice alone is Alt with Esc.
TEST(KeyDecoder, EscTwiceIsAltWithWhatFollows) {
  const TimePoint start{1000ms};
  {
    KeyDecoder decoder(madeUpCodes);
    // feedAtOnce adds an Esc of its own, so the decoder sees Esc, Esc and "[" and must still hold
    // all three.
    EXPECT_TRUE(feedAtOnce(decoder, "\x1b[", start).empty());
    // The detail is 0, as for Esc followed by the key code of Up: Alt with a key that has no
    // character does not tell which key it was.
    EXPECT_EQ(describe(decoder.feed(HostInput::character('A'), start)), describe({key(KeyCode::alt, 0)}));
  }
  {
    KeyDecoder decoder(madeUpCodes);
    EXPECT_TRUE(feedAtOnce(decoder, "\x1b", start).empty());
    // When nothing follows, the second Esc is itself the key that Alt goes with, hence the detail
    // 27. Two separate Esc keys would be wrong here.
    EXPECT_EQ(describe(decoder.expire(start + KeyDecoder::altWindow)), describe({key(KeyCode::alt, 27)}));
    EXPECT_EQ(describe(decoder.feed(HostInput::character('x'), start + 1s)), describe({chr('x')}));
  }
}

TEST(KeyDecoder, LoneEscIsHeldUntilItsWindowHasPassed) {
  KeyDecoder decoder(madeUpCodes);
  const TimePoint start{5000ms};
  EXPECT_TRUE(decoder.feed(HostInput::character(27), start).empty());
  // The check must end the test on failure, since the next line reads the value.
  ASSERT_TRUE(decoder.expiry().has_value());
  EXPECT_EQ(*decoder.expiry(), start + KeyDecoder::altWindow);
  // One millisecond early gives nothing and keeps the Esc held, so a caller that wakes too soon
  // can simply ask again.
  EXPECT_TRUE(decoder.expire(start + KeyDecoder::altWindow - 1ms).empty());
  // At the very end of the window expire gives the Esc out, although a key fed at that same moment
  // would still make it Alt. Whichever call comes first decides.
  EXPECT_EQ(describe(decoder.expire(start + KeyDecoder::altWindow)), describe({chr(27)}));
  EXPECT_FALSE(decoder.expiry().has_value());
  // With nothing held, expire returns no keys, so the Esc cannot come out twice.
  EXPECT_TRUE(decoder.expire(start + 1s).empty());
  // Once given out, the next letter is just a letter.
  EXPECT_EQ(describe(decoder.feed(HostInput::character('x'), start + 1s)), describe({chr('x')}));
}

struct StreamCase {
  const char* name;
  // A std::string and not a C string, because the bytes may include a zero.
  std::string bytes;
  std::vector<KeyEvent> expected;
};

class StreamBytes : public ::testing::TestWithParam<StreamCase> {};

TEST_P(StreamBytes, Decode) {
  // This decoder is given no times, so it cannot wait to see what follows an Esc: byte 27 is a key
  // at once.
  StreamKeyDecoder decoder;
  std::vector<KeyEvent> keys;
  for (char byte : GetParam().bytes) {
    // A byte gives one key or none. None comes from an ignored byte and from the line feed that
    // completes a carriage return.
    if (auto k = decoder.feed(static_cast<std::uint8_t>(byte))) keys.push_back(*k);
  }
  EXPECT_EQ(describe(keys), describe(GetParam().expected));
}

// Only a line feed directly after a carriage return is swallowed: "\r\r\n" is two Enters, and so
// is "\n\r". High bytes are taken as code page characters one by one, 0xcd as 205, and are never
// joined as UTF-8. Some literals are split because a following letter such as a or b would be read
// as part of the hex escape, and the zero byte needs a counted string.
INSTANTIATE_TEST_SUITE_P(
    Redirected, StreamBytes,
    ::testing::Values(StreamCase{"CarriageReturn", "5\r", {chr('5'), chr(13)}},
                      StreamCase{"LineFeed", "5\n", {chr('5'), chr(13)}},
                      StreamCase{"CarriageReturnLineFeedIsOneEnter", "5\r\n6", {chr('5'), chr(13), chr('6')}},
                      StreamCase{"LineFeedCarriageReturnIsTwo", "\n\r", {chr(13), chr(13)}},
                      StreamCase{"TwoCarriageReturnsAreTwo", "\r\r\n", {chr(13), chr(13)}},
                      StreamCase{"EmptyLines", "\n\n", {chr(13), chr(13)}},
                      StreamCase{"CtrlCIsTheBreakByte", "\x03", {chr(3)}},
                      StreamCase{"BackspaceAndEscAreBytes", "\x08\x1b" "a", {chr(8), chr(27), chr('a')}},
                      StreamCase{"HighBytesAreCodePageCharacters", "\xcd\x81", {chr(205), chr(129)}},
                      StreamCase{"NullByteIsTheNullKey", std::string(1, '\0'), {key(KeyCode::nullKey)}},
                      StreamCase{"CtrlTIgnored", "a\x14" "b", {chr('a'), chr('b')}}),
    [](const auto& info) { return std::string(info.param.name); });

// The terminal's bytes put together by the locale's character set: a byte
// that decodes to nothing there is one key without a character, and every
// byte after it still counts, Enter included.
class InLocale {
 public:
  // Only the character set is taken from the named locale. newlocale returns null when the system
  // does not have it; then nothing is switched, and ok() tells the test. uselocale changes the
  // calling thread alone, so the rest of the process keeps its locale.
  explicit InLocale(const char* name) : locale_(newlocale(LC_CTYPE_MASK, name, nullptr)) {
    if (locale_ != nullptr) previous_ = uselocale(locale_);
  }
  ~InLocale() {
    if (locale_ == nullptr) return;
    // The old locale goes back in before the new one is freed, since a locale still in use must
    // not be freed.
    uselocale(previous_);
    freelocale(locale_);
  }
  // A copy would restore and free the same locale a second time.
  InLocale(const InLocale&) = delete;
  InLocale& operator=(const InLocale&) = delete;
  bool ok() const { return locale_ != nullptr; }

 private:
  locale_t locale_;
  locale_t previous_ = nullptr;
};

// Like feedAtOnce, but the input is raw bytes that the decoder must first join into characters,
// and no Esc is added.
std::vector<KeyEvent> feedBytes(KeyDecoder& decoder, std::string_view bytes, TimePoint at) {
  std::vector<KeyEvent> keys;
  for (char byte : bytes) {
    for (const KeyEvent& k : decoder.feed(HostInput::byte(static_cast<std::uint8_t>(byte)), at)) keys.push_back(k);
  }
  return keys;
}

TEST(KeyDecoder, BytesThatDoNotDecodeLoseNoKeyAfterThem) {
  const KeyEvent none = key(KeyCode::other);
  struct Case {
    const char* name;
    const char* locale;
    std::string bytes;
    std::vector<KeyEvent> expected;
  };
  // The character é is two bytes in UTF-8 and comes out as one key, its code page byte 130. With
  // Alt the detail is the character itself, 0xe9, and not 130. Where bytes do not decode, each one
  // counts: "\xe2\x82" before Enter gives two keys without a character, then 13. Without that, a
  // program could miss the Enter that ends a line.
  const std::vector<Case> cases = {
      {"UTF-8 in a UTF-8 locale", "C.UTF-8", "caf\xc3\xa9.txt\r",
       {chr('c'), chr('a'), chr('f'), chr(130), chr('.'), chr('t'), chr('x'), chr('t'), chr(13)}},
      {"UTF-8 in the C locale: each byte one key without a character", "C", "ab\xc3\xa9" "cd\r",
       {chr('a'), chr('b'), none, none, chr('c'), chr('d'), chr(13)}},
      {"a Latin-1 byte in a UTF-8 locale", "C.UTF-8", "x\xe9y\r", {chr('x'), none, chr('y'), chr(13)}},
      {"a character broken off by Enter", "C.UTF-8", "\xe2\x82\r", {none, none, chr(13)}},
      {"a stray continuation byte", "C.UTF-8", "\x82\xc3\xbc", {none, chr(129)}},
      {"Esc and a character of two bytes: Alt", "C.UTF-8", "\x1b\xc3\xa9", {key(KeyCode::alt, 0xe9)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared before the decoder, so the locale is in force when the decoder is built and for
    // each byte fed, and is put back only after the decoder is gone.
    InLocale locale(c.locale);
    ASSERT_TRUE(locale.ok()) << "no locale " << c.locale;
    KeyDecoder decoder(madeUpCodes);
    EXPECT_EQ(describe(feedBytes(decoder, c.bytes, TimePoint{1s})), describe(c.expected));
    EXPECT_FALSE(decoder.expiry().has_value());
  }
}

// The bytes of one character come together; one left waiting past the
// window is given up like a sequence cut short, and a key code ends it too.
TEST(KeyDecoder, AnUnfinishedCharacterIsGivenUpAfterTheWindow) {
  InLocale locale("C.UTF-8");
  ASSERT_TRUE(locale.ok());
  const TimePoint start{1s};
  KeyDecoder decoder(madeUpCodes);
  // 0xc3 opens a character of two bytes, so it is held until the second one comes.
  EXPECT_TRUE(feedBytes(decoder, "\xc3", start).empty());
  ASSERT_TRUE(decoder.expiry().has_value());
  EXPECT_EQ(*decoder.expiry(), start + KeyDecoder::altWindow);
  EXPECT_EQ(describe(decoder.expire(start + KeyDecoder::altWindow)), describe({key(KeyCode::other)}));
  // The second byte comes after its first was given up. It cannot start a character, so it is a
  // key without one, and is not joined to the lost byte.
  EXPECT_EQ(describe(feedBytes(decoder, "\xa9", start + 1s)), describe({key(KeyCode::other)}));
  EXPECT_TRUE(feedBytes(decoder, "\xc3", start + 2s).empty());
  // The key code does not wait for the window: the held byte comes out first, then Left, in the
  // order they arrived.
  EXPECT_EQ(describe(decoder.feed(HostInput::keyCode(KEY_LEFT), start + 2s)),
            describe({key(KeyCode::other), key(KeyCode::left)}));
}

}  // namespace
}  // namespace pagewerk
