#pragma once
// The keys of the console, as the terminal back end decodes them from bytes.

#include <cstdint>

namespace hiscat {

enum class Key : std::uint8_t {
  Character,  // a typed character; KeyEvent::code holds its code page 437 code
              // (control bytes 1..26 without their own key arrive here too)
  Enter,
  CtrlEnter,
  Tab,
  Backspace,
  Delete,
  Insert,
  Left,
  Right,
  Up,
  Down,
  Home,
  End,
  PageUp,
  PageDown,
  CtrlLeft,
  CtrlRight,
  CtrlEnd,
  Escape,
  Function,    // F1..F12; KeyEvent::code holds 1..12
  Break,       // Ctrl+C or SIGINT
  Suspend,     // Ctrl+Z: the same as SIGTSTP
  Unknown,     // any other key or sequence: rings the bell in an answer
  EndOfInput,  // the keyboard input has ended
};

struct KeyEvent {
  Key key = Key::Unknown;
  std::uint8_t code = 0;

  friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

}  // namespace hiscat
