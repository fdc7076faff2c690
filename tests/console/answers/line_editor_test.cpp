/*
 * Replays scripted key presses on a fresh LineEditor and compares the state it ends in, without a
 * screen or a session. Keys builds a script by chained calls; run applies it and sums up text,
 * edit position, insert mode and bells. Tables of scripts cover the key bindings, word moves, the
 * keys that switch insert off and the limit of 255 characters, and a few direct checks cover the
 * outcomes that end an answer.
 */
#include "console/answers/line_editor.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pagewerk {
namespace {

using Outcome = LineEditor::Outcome;

// A key script: characters and special keys in the order they are pressed.
struct Keys {
  std::vector<KeyEvent> events;
  Keys& text(std::string_view s) {
    // Through uint8_t, so that a character above 127 does not become a negative number where char
    // is signed.
    for (char c : s) events.push_back(KeyEvent::character(static_cast<std::uint8_t>(c)));
    return *this;
  }
  Keys& ctrl(char letter) {
    // Works for upper case only: 'A' gives 1, 'M' gives 13 and 'Z' gives 26, while 'a' would give
    // 33.
    events.push_back(KeyEvent::character(static_cast<std::uint8_t>(letter - 'A' + 1)));
    return *this;
  }
  Keys& code(std::uint8_t c) {
    events.push_back(KeyEvent::character(c));
    return *this;
  }
  Keys& key(KeyCode k) {
    events.push_back(KeyEvent::special(k));
    return *this;
  }
};

struct Result {
  std::string text;
  std::size_t position;
  bool insert;
  int bells;
  Outcome last;
};

// Applies every key of the script, also those after an Enter or a break key, so last is the
// outcome of the final key only. An empty script leaves it at edited.
Result run(const Keys& keys) {
  LineEditor editor;
  Result result{"", 0, false, 0, Outcome::edited};
  for (const auto& key : keys.events) {
    result.last = editor.apply(key);
    if (result.last == Outcome::bell) ++result.bells;
  }
  result.text = editor.text();
  result.position = editor.position();
  result.insert = editor.insertMode();
  return result;
}

// A row that leaves out the last two fields still expects insert off and no bell, as the test
// compares them for each case.
struct Case {
  std::string name;
  Keys keys;
  std::string text;
  std::size_t position;
  bool insert = false;
  int bells = 0;
};

std::string spaces(std::size_t n) { return std::string(n, ' '); }

TEST(LineEditor, EveryKeyDoesWhatItsBindingSays) {
  // The editor starts in overwrite mode at position 0. In "aXYZ" the X replaces the b after one
  // Left, and Y and Z extend the text. Backspace removes the character to the left, but at
  // position 0 the one under the cursor. A Tab enters blanks up to the next multiple of 8: six
  // from position 2, eight from position 8. In overwrite mode these blanks replace characters, so
  // ten letters keep only i and j; in insert mode they push the text right. The bell row presses
  // seven keys and expects seven bells.
  const std::vector<Case> cases = {
      {"typing appends", Keys().text("abc"), "abc", 3},
      {"typing overwrites by default", Keys().text("abc").key(KeyCode::home).text("X"), "Xbc", 1},
      {"Ins switches insert on", Keys().text("abc").key(KeyCode::home).key(KeyCode::insert).text("XY"), "XYabc", 2,
       true},
      {"Ctrl-R switches insert on", Keys().text("abc").key(KeyCode::home).ctrl('R').text("X"), "Xabc", 1, true},
      {"Ins twice switches it off", Keys().text("abc").key(KeyCode::home).key(KeyCode::insert)
                                        .key(KeyCode::insert).text("X"), "Xbc", 1},
      {"typing past the end appends in overwrite", Keys().text("ab").key(KeyCode::left).text("XYZ"), "aXYZ", 4},
      {"Backspace deletes to the left", Keys().text("abc").key(KeyCode::left).code(8), "ac", 1},
      {"Backspace at the start deletes under", Keys().text("abc").key(KeyCode::home).code(8), "bc", 0},
      {"Backspace on nothing", Keys().code(8), "", 0},
      {"Del deletes under", Keys().text("abc").key(KeyCode::home).key(KeyCode::del), "bc", 0},
      {"Del at the end does nothing", Keys().text("abc").key(KeyCode::del), "abc", 3},
      {"Left stays at the start", Keys().text("ab").key(KeyCode::home).key(KeyCode::left), "ab", 0},
      {"Right moves inside", Keys().text("ab").key(KeyCode::home).key(KeyCode::right), "ab", 1},
      {"Right at the end appends a blank", Keys().text("ab").key(KeyCode::right).key(KeyCode::right), "ab  ", 4},
      {"Home", Keys().text("abc").key(KeyCode::home), "abc", 0},
      {"Ctrl-K is Home", Keys().text("abc").ctrl('K'), "abc", 0},
      {"End", Keys().text("abc").key(KeyCode::home).key(KeyCode::end), "abc", 3},
      {"Ctrl-N is End", Keys().text("abc").key(KeyCode::home).ctrl('N'), "abc", 3},
      {"Ctrl-End deletes to the end", Keys().text("abcdef").key(KeyCode::home).key(KeyCode::right)
                                          .key(KeyCode::right).key(KeyCode::ctrlEnd), "ab", 2},
      {"Ctrl-E is Ctrl-End", Keys().text("abcdef").key(KeyCode::left).key(KeyCode::left).ctrl('E'), "abcd", 4},
      {"Esc clears", Keys().text("abc").key(KeyCode::left).code(27), "", 0},
      {"Ctrl-U clears", Keys().text("abc").ctrl('U'), "", 0},
      {"Tab from 0 types 8 blanks", Keys().code(9), spaces(8), 8},
      {"Tab to the next multiple of 8", Keys().text("ab").code(9).text("c"), "ab" + spaces(6) + "c", 9},
      {"Tab from 8 goes to 16", Keys().text(spaces(8)).code(9), spaces(16), 16},
      {"Tab overwrites in overwrite mode", Keys().text("abcdefghij").key(KeyCode::home).code(9),
       spaces(8) + "ij", 8},
      {"Tab inserts in insert mode", Keys().text("ab").key(KeyCode::home).key(KeyCode::insert).code(9),
       spaces(8) + "ab", 8, true},
      {"Ctrl letters that are entered", Keys().ctrl('A').ctrl('D').ctrl('O').ctrl('P').ctrl('Q').ctrl('S')
                                            .ctrl('V').ctrl('W').ctrl('X').ctrl('Y').ctrl('Z'),
       "\x01\x04\x0F\x10\x11\x13\x16\x17\x18\x19\x1A", 11},
      {"the null key enters 254", Keys().key(KeyCode::nullKey), "\xFE", 1},
      {"Ctrl-J is ignored", Keys().text("ab").code(10), "ab", 2},
      {"Ctrl-T is ignored", Keys().text("ab").ctrl('T'), "ab", 2},
      {"Ctrl-\\ to Ctrl-_ are ignored", Keys().code(28).code(29).code(30).code(31).code(0), "", 0},
      {"keys without a character are ignored", Keys().text("ab").key(KeyCode::function).key(KeyCode::pageUp)
                                                   .key(KeyCode::pageDown).key(KeyCode::other), "ab", 2},
      {"bell keys change nothing", Keys().text("ab").key(KeyCode::up).key(KeyCode::down).key(KeyCode::ctrlHome)
                                       .key(KeyCode::ctrlPageDown).ctrl('G').ctrl('L').key(KeyCode::alt),
       "ab", 2, false, 7},
      {"high codes are printable", Keys().code(127).code(205).code(255), "\x7F\xCD\xFF", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Result r = run(c.keys);
    EXPECT_EQ(r.text, c.text);
    EXPECT_EQ(r.position, c.position);
    EXPECT_EQ(r.insert, c.insert);
    EXPECT_EQ(r.bells, c.bells);
  }
}

TEST(LineEditor, WordMovesStopAtTheStartsOfLettersAndDigits) {
  // Words: "one" at 0, "two3" at 4, "four" at 11 ("." and blanks separate).
  const std::string answer = "one two3 .four";
  // The keys of a move are pressed with the answer already typed, so it starts at position 14
  // unless Home comes first.
  struct Move {
    std::string name;
    Keys keys;
    std::size_t position;
  };
  // A blank or the dot separates words, while a digit belongs to one. From the end at 14,
  // Ctrl-Left passes over four and stops at 10, behind the blank at 8 and the dot at 9; the next
  // one stops at 4. Without a further word in the direction of the move the position stays, as for
  // Ctrl-Right at 10.
  const std::vector<Move> moves = {
      {"Ctrl-Left from the end", Keys().key(KeyCode::ctrlLeft), 10},
      {"Ctrl-Left twice", Keys().key(KeyCode::ctrlLeft).key(KeyCode::ctrlLeft), 4},
      {"Ctrl-B three times", Keys().ctrl('B').ctrl('B').ctrl('B'), 0},
      {"Ctrl-Left with no word before stays", Keys().key(KeyCode::home).key(KeyCode::ctrlLeft), 0},
      {"Ctrl-Left from inside a word goes to its start",
       Keys().key(KeyCode::home).key(KeyCode::right).key(KeyCode::right).key(KeyCode::ctrlLeft), 0},
      {"Ctrl-Right from the start", Keys().key(KeyCode::home).key(KeyCode::ctrlRight), 4},
      {"Ctrl-F twice", Keys().key(KeyCode::home).ctrl('F').ctrl('F'), 10},
      {"Ctrl-Right with no word after stays", Keys().key(KeyCode::home).ctrl('F').ctrl('F').ctrl('F'), 10},
      {"Ctrl-Right from inside a word", Keys().key(KeyCode::home).key(KeyCode::right).ctrl('F'), 4},
  };
  for (const auto& m : moves) {
    SCOPED_TRACE(m.name);
    Keys keys;
    keys.text(answer);
    keys.events.insert(keys.events.end(), m.keys.events.begin(), m.keys.events.end());
    const Result r = run(keys);
    EXPECT_EQ(r.text, answer);
    EXPECT_EQ(r.position, m.position);
  }
}

TEST(LineEditor, MovingEndingAndClearingKeysLeaveInsertModeOthersKeepIt) {
  struct Effect {
    std::string name;
    Keys key;
    bool insertAfter;
  };
  // Ctrl-J is among the keys that end insert mode although it enters nothing: being ignored as
  // text does not keep insert on. Keys that enter characters or delete a single one leave the mode
  // as it is.
  const std::vector<Effect> effects = {
      {"Enter", Keys().code(13), false},       {"Left", Keys().key(KeyCode::left), false},
      {"Right", Keys().key(KeyCode::right), false},       {"Home", Keys().key(KeyCode::home), false},
      {"End", Keys().key(KeyCode::end), false},           {"Ctrl-K", Keys().ctrl('K'), false},
      {"Ctrl-N", Keys().ctrl('N'), false},                {"Ctrl-Left", Keys().key(KeyCode::ctrlLeft), false},
      {"Ctrl-Right", Keys().key(KeyCode::ctrlRight), false}, {"Ctrl-B", Keys().ctrl('B'), false},
      {"Ctrl-F", Keys().ctrl('F'), false},                {"Ctrl-End", Keys().key(KeyCode::ctrlEnd), false},
      {"Ctrl-E", Keys().ctrl('E'), false},                {"Esc", Keys().code(27), false},
      {"Ctrl-U", Keys().ctrl('U'), false},                {"Ctrl-J", Keys().code(10), false},
      {"Backspace", Keys().code(8), true},                {"Del", Keys().key(KeyCode::del), true},
      {"Tab", Keys().code(9), true},                      {"a typed character", Keys().text("x"), true},
      {"an entered control", Keys().ctrl('A'), true},
  };
  for (const auto& e : effects) {
    SCOPED_TRACE(e.name);
    Keys keys;
    // Ins is pressed last because Left would switch insert off again. The two Left keys put the
    // edit position at 6 of 8, so that the tested key has text on both sides.
    keys.text("word one").key(KeyCode::left).key(KeyCode::left).key(KeyCode::insert);
    keys.events.insert(keys.events.end(), e.key.events.begin(), e.key.events.end());
    EXPECT_EQ(run(keys).insert, e.insertAfter);
  }
}

TEST(LineEditor, EnterFinishesAndTheBreakKeysStop) {
  EXPECT_EQ(run(Keys().text("ab").code(13)).last, Outcome::finished);
  // Ctrl-M is code 13, the same key as Enter, and Ctrl-C is code 3. Ctrl-Break comes as a special
  // key and stops an empty answer as well.
  EXPECT_EQ(run(Keys().text("ab").ctrl('M')).last, Outcome::finished);
  EXPECT_EQ(run(Keys().text("ab").ctrl('C')).last, Outcome::stop);
  EXPECT_EQ(run(Keys().key(KeyCode::ctrlBreak)).last, Outcome::stop);
}

TEST(LineEditor, TheAnswerHoldsAt255CharactersAndRingsTheBellBeyond) {
  const std::string full(255, 'x');
  struct Limit {
    std::string name;
    Keys keys;
    std::string text;
    int bells;
  };
  // A key is refused as a whole when its result would pass 255. From 250 the next tab stop is 256,
  // so none of the six blanks is entered; from 247 it is 248 and one blank fits. Overwriting keeps
  // the length and rings no bell even in a full answer, while Right at the end would append a
  // blank and is refused.
  const std::vector<Limit> limits = {
      {"the 256th character", Keys().text(full).text("y"), full, 1},
      {"inserting into a full answer", Keys().text(full).key(KeyCode::home).key(KeyCode::insert).text("y"), full, 1},
      {"overwriting in a full answer", Keys().text(full).key(KeyCode::home).text("y"), "y" + full.substr(1), 0},
      {"Right at the end of a full answer", Keys().text(full).key(KeyCode::right), full, 1},
      {"Tab that would pass the limit", Keys().text(std::string(250, 'x')).code(9), std::string(250, 'x'), 1},
      {"Tab that just fits", Keys().text(std::string(247, 'x')).code(9), std::string(247, 'x') + " ", 0},
      {"the null key in a full answer", Keys().text(full).key(KeyCode::nullKey), full, 1},
  };
  for (const auto& l : limits) {
    SCOPED_TRACE(l.name);
    const Result r = run(l.keys);
    EXPECT_EQ(r.text, l.text);
    EXPECT_EQ(r.bells, l.bells);
  }
}

}  // namespace
}  // namespace pagewerk
