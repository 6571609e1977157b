/*
 * Edits one answer line in memory, a key at a time. apply changes the text and position itself, or
 * passes typed characters and tab blanks to put, which checks the length limit; the Outcome tells
 * the caller how to go on. The position stays between 0 and the text's length, which the insert,
 * replace and erase calls rely on.
 */
#include "console/line_editor.hpp"

#include <algorithm>

namespace hiscat {

namespace {

bool isWordCharacter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

}  // namespace

LineEditor::Outcome LineEditor::put(std::string_view characters) {
  // Worked out before anything changes, so a refused key leaves the line whole. Overtyping
  // lengthens the line only past its end: 2 characters at position 4 of a 5-character text give
  // max(5, 6) = 6.
  const std::size_t length =
      insertMode_ ? text_.size() + characters.size() : std::max(text_.size(), position_ + characters.size());
  if (length > MaxLength) return Outcome::Bell;
  if (insertMode_) {
    text_.insert(position_, characters);
  } else {
    // At the end of the text the count is 0, so replace appends.
    text_.replace(position_, std::min(characters.size(), text_.size() - position_), characters);
  }
  position_ += characters.size();
  return Outcome::Continue;
}

// Skips separators first, then the word, to stop at a word's start: in "ab, cd" position 4 goes to
// 0.
void LineEditor::wordLeft() {
  while (position_ > 0 && !isWordCharacter(text_[position_ - 1])) --position_;
  while (position_ > 0 && isWordCharacter(text_[position_ - 1])) --position_;
}

// Takes the rest of the word first, then the separators: in "ab, cd" position 0 goes to 4.
void LineEditor::wordRight() {
  while (position_ < text_.size() && isWordCharacter(text_[position_])) ++position_;
  while (position_ < text_.size() && !isWordCharacter(text_[position_])) ++position_;
}

LineEditor::Outcome LineEditor::apply(KeyEvent key) {
  switch (key.key) {
    case Key::Character: {
      const char c = static_cast<char>(key.code);
      return put(std::string_view(&c, 1));
    }

    case Key::Backspace:
      // At position 0 nothing stands to the left, so the first character goes instead and the
      // position stays.
      if (position_ > 0) {
        --position_;
        text_.erase(position_, 1);
      } else if (!text_.empty()) {
        text_.erase(0, 1);
      }
      return Outcome::Continue;

    case Key::Delete:
      if (position_ < text_.size()) text_.erase(position_, 1);
      return Outcome::Continue;

    case Key::Insert: insertMode_ = !insertMode_; return Outcome::Continue;

    case Key::Tab: {
      // Blanks up to the next multiple of 8: position 5 gets 3, position 8 gets 8.
      const std::size_t blanks = 8 - position_ % 8;
      return put(std::string(blanks, ' '));
    }

    case Key::Function:
    case Key::CtrlT:
    // Decided by the terminal loop before any answer sees a key.
    case Key::Suspend:
    case Key::Break:
    case Key::EndOfInput: return Outcome::Continue;

    // The moving and clearing keys leave insert mode before they act.
    case Key::Left:
      insertMode_ = false;
      if (position_ > 0) --position_;
      return Outcome::Continue;
    case Key::Right:
      insertMode_ = false;
      // At the end a blank is added to step over, so the position never passes the length.
      if (position_ == text_.size()) {
        if (text_.size() >= MaxLength) return Outcome::Bell;
        text_.push_back(' ');
      }
      ++position_;
      return Outcome::Continue;
    case Key::Home:
      insertMode_ = false;
      position_ = 0;
      return Outcome::Continue;
    case Key::End:
      insertMode_ = false;
      position_ = text_.size();
      return Outcome::Continue;
    case Key::CtrlLeft:
      insertMode_ = false;
      wordLeft();
      return Outcome::Continue;
    case Key::CtrlRight:
      insertMode_ = false;
      wordRight();
      return Outcome::Continue;
    case Key::CtrlEnd:
      insertMode_ = false;
      text_.erase(position_);
      return Outcome::Continue;
    case Key::Escape:
      insertMode_ = false;
      text_.clear();
      position_ = 0;
      return Outcome::Continue;
    case Key::Enter: insertMode_ = false; return Outcome::Accept;
    case Key::CtrlEnter: insertMode_ = false; return Outcome::Continue;
    case Key::Up:
    case Key::Down:
    case Key::PageUp:
    case Key::PageDown:
    // Every key the terminal could not name.
    case Key::Unknown: return Outcome::Bell;
  }
  return Outcome::Bell;
}

}  // namespace hiscat
