#pragma once
// The answer line of readField as a value: its text, the edit position and
// the insert flag, changed one key at a time. It knows nothing of the screen.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "term/key.hpp"

namespace hiscat {

class LineEditor {
 public:
  static constexpr std::size_t MaxLength = 255;

  enum class Outcome {
    Continue,  // the key was taken (or does nothing); keep typing
    Accept,    // Enter: the line is complete
    Bell,      // the key is refused; the line is unchanged
  };

  // One key as the decoder names it: every Key::Character is typed. The
  // break, the end of input and Ctrl+Z are the terminal loop's to decide
  // and never reach an answer.
  Outcome apply(KeyEvent key);

  const std::string& text() const { return text_; }
  // 0 (before the first character) to text().size() (after the last).
  std::size_t position() const { return position_; }
  bool insertMode() const { return insertMode_; }

 private:
  Outcome put(std::string_view characters);
  void wordLeft();
  void wordRight();

  std::string text_;
  std::size_t position_ = 0;
  bool insertMode_ = false;
};

}  // namespace hiscat
