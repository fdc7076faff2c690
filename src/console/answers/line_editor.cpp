/*
 * Applies one key at a time to the answer text, the edit position and insert mode, and returns an
 * outcome that tells the caller whether to redraw, ring the bell, finish or stop. Character codes
 * and special keys are dispatched separately but end in the same few edits. The edit position
 * stays between 0 and the text's length, and whatever lengthens the text first checks maxLength.
 */
#include "console/answers/line_editor.hpp"

#include <algorithm>

namespace pagewerk {

namespace {

// Only ASCII letters and digits make words; accented letters and apostrophes separate them.
bool isWordCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Control keys that go into the answer as their code, shown as their glyph.
bool isEnteredControl(std::uint8_t code) {
  // No code here may also have a case in applyCharacterKey, which asks this function first and
  // would never reach that case.
  switch (code) {
    case 1: case 4: case 15: case 16: case 17: case 19:
    case 22: case 23: case 24: case 25: case 26:
      return true;
    default:
      return false;
  }
}

constexpr std::uint8_t nullKeyCode = 254;

}  // namespace

LineEditor::Outcome LineEditor::apply(const KeyEvent& key) {
  return key.isCharacter() ? applyCharacterKey(static_cast<std::uint8_t>(key.code)) : applySpecialKey(key);
}

LineEditor::Outcome LineEditor::applyCharacterKey(std::uint8_t code) {
  if (code >= 32 || isEnteredControl(code)) return type(code);
  switch (code) {
    case 13: return leaveInsert(Outcome::finished);  // Enter, Ctrl-M
    case 3: return Outcome::stop;                    // Ctrl-C
    case 8: backspace(); return Outcome::edited;
    case 9: return typeTab();
    case 11: position_ = 0; return leaveInsert(Outcome::edited);               // Ctrl-K
    case 14: position_ = text_.size(); return leaveInsert(Outcome::edited);    // Ctrl-N
    case 2: wordLeft(); return leaveInsert(Outcome::edited);                   // Ctrl-B
    case 6: wordRight(); return leaveInsert(Outcome::edited);                  // Ctrl-F
    // At the end of the text this erases nothing; the position is never beyond it, which erase
    // would answer with an exception.
    case 5: text_.erase(position_); return leaveInsert(Outcome::edited);       // Ctrl-E
    case 27:                                                                   // Esc
    case 21:                                                                   // Ctrl-U
      text_.clear();
      position_ = 0;
      return leaveInsert(Outcome::edited);
    case 18: insert_ = !insert_; return Outcome::edited;  // Ctrl-R
    case 10: return leaveInsert(Outcome::edited);         // Ctrl-J
    case 7:                                               // Ctrl-G
    case 12:                                              // Ctrl-L
      return Outcome::bell;
    default:
      // Ctrl-T, Ctrl-\ to Ctrl-_ and a bare 0: no effect, and never into the
      // answer, where they would move the cursor instead of showing a glyph.
      return Outcome::edited;
  }
}

LineEditor::Outcome LineEditor::applySpecialKey(const KeyEvent& key) {
  switch (static_cast<KeyCode>(key.code)) {
    case KeyCode::ctrlBreak: return Outcome::stop;
    case KeyCode::left:
      if (position_ > 0) --position_;
      return leaveInsert(Outcome::edited);
    case KeyCode::right: return leaveInsert(moveRight());
    case KeyCode::home: position_ = 0; return leaveInsert(Outcome::edited);
    case KeyCode::end: position_ = text_.size(); return leaveInsert(Outcome::edited);
    case KeyCode::ctrlLeft: wordLeft(); return leaveInsert(Outcome::edited);
    case KeyCode::ctrlRight: wordRight(); return leaveInsert(Outcome::edited);
    case KeyCode::ctrlEnd: text_.erase(position_); return leaveInsert(Outcome::edited);
    case KeyCode::del: deleteUnder(); return Outcome::edited;
    case KeyCode::insert: insert_ = !insert_; return Outcome::edited;
    case KeyCode::nullKey: return type(nullKeyCode);
    case KeyCode::up:
    case KeyCode::down:
    case KeyCode::ctrlHome:
    case KeyCode::ctrlPageDown:
    case KeyCode::alt:
      return Outcome::bell;
    default:
      return Outcome::edited;  // function keys, PgUp, PgDn, anything else
  }
}

LineEditor::Outcome LineEditor::type(std::uint8_t code) {
  const char c = static_cast<char>(code);
  // Overwriting keeps the length, so it still works in a full answer; inserting or appending needs
  // room for one more.
  if (position_ < text_.size() && !insert_) {
    text_[position_++] = c;
    return Outcome::edited;
  }
  if (text_.size() >= maxLength) return Outcome::bell;
  text_.insert(position_++, 1, c);
  return Outcome::edited;
}

LineEditor::Outcome LineEditor::typeTab() {
  // Tab stops lie every 8 characters of the answer, not of the screen row: position 5 gets 3
  // blanks, position 8 gets 8.
  const std::size_t spaces = 8 - position_ % 8;
  // The blanks that overwrite cost nothing; only those that lengthen count.
  const std::size_t overwritten = insert_ ? 0 : std::min(spaces, text_.size() - position_);
  // Checked for the whole tab beforehand, so it is typed entirely or not at all and the loop can
  // ignore type's outcome. With 250 characters and the position at 248, 2 of 8 blanks overwrite
  // and 6 would make 256: refused.
  if (text_.size() + (spaces - overwritten) > maxLength) return Outcome::bell;
  for (std::size_t i = 0; i < spaces; ++i) type(' ');
  return Outcome::edited;
}

LineEditor::Outcome LineEditor::moveRight() {
  if (position_ < text_.size()) {
    ++position_;
    return Outcome::edited;
  }
  // Moving right from the end appends a blank, which becomes part of the answer.
  if (text_.size() >= maxLength) return Outcome::bell;
  text_ += ' ';
  ++position_;
  return Outcome::edited;
}

void LineEditor::backspace() {
  if (position_ > 0) {
    text_.erase(--position_, 1);
  } else {
    // With nothing to the left, backspace deletes the character at the position instead.
    deleteUnder();
  }
}

void LineEditor::deleteUnder() {
  if (position_ < text_.size()) text_.erase(position_, 1);
}

void LineEditor::wordLeft() {
  // Works on a copy, so that a failed search leaves the position alone. In "go to", position 3
  // steps back over the blank to 2, then over the word to 0.
  std::size_t at = position_;
  while (at > 0 && !isWordCharacter(text_[at - 1])) --at;
  if (at == 0) return;  // no word before: stay
  while (at > 0 && isWordCharacter(text_[at - 1])) --at;
  position_ = at;
}

void LineEditor::wordRight() {
  // Leaves the current word first, then the separators: in "go to", position 0 passes 2 and lands
  // on 3. From 3 the search reaches the end, so the position stays.
  std::size_t at = position_;
  while (at < text_.size() && isWordCharacter(text_[at])) ++at;
  while (at < text_.size() && !isWordCharacter(text_[at])) ++at;
  if (at < text_.size()) position_ = at;  // no word after: stay
}

}  // namespace pagewerk
