#pragma once
// What the program asks the terminal when it starts, and what it sets back
// at the end from the answers. Pure: the back end writes the questions
// (never waiting for an answer before it draws), hands over the reports the
// key decoder kept apart from the keys, and writes the restore bytes.
//
// The screen is drawn in the terminal's own colours, so no colour is asked
// for or set: only the cursor's shape is the program's while it runs.

#include <optional>
#include <string>
#include <string_view>

namespace hiscat {

// The cursor's shape (DECRQSS for DECSCUSR: ESC P $ q SP q ESC \), then the
// primary device attributes (ESC [ c). Terminals answer in order and nearly
// every one answers the last, so when its answer is in no other is on its
// way. Sent before the program sets a shape of its own.
inline constexpr std::string_view TerminalQuestions =
    "\x1bP$q q\x1b\\"
    "\x1b[c";

// What starts every stretch of writing to the terminal: autowrap off, so
// that in a window shrunk below the screen no row wraps and the window never
// scrolls (the top left stays in view); the program never writes past
// column 80 on purpose.
inline constexpr std::string_view EnterBytes = "\x1b[?7l";

class TerminalAnswers {
 public:
  // One report of the key decoder; one that answers nothing asked is ignored.
  void take(std::string_view report);
  // The device attributes came: every answer there will be is in.
  bool complete() const { return complete_; }
  // The DECSCUSR number of the cursor's shape at start, if told (0 to 6).
  std::optional<int> cursorStyle() const { return cursorStyle_; }

  // Puts the terminal back: G0 to ASCII, the default colours, autowrap on,
  // the cursor's shape (as it was, else the terminal's default with
  // ESC [ 0 SP q), the cursor shown.
  std::string restoreBytes() const;

 private:
  std::optional<int> cursorStyle_;
  bool complete_ = false;
};

}  // namespace hiscat
