#pragma once
// The keys of the console, as the terminal back end decodes them from bytes.

#include <cstdint>

namespace hiscat {

enum class Key : std::uint8_t {
  Character,  // a typed character; KeyEvent::code holds its code page 437 code
              // (the Ctrl+letters that are typed as characters among them)
  Enter,
  CtrlEnter,
  CtrlT,  // does nothing, silently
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
  // The character of Key::Character, the number of Key::Function; for a key
  // that came as a Ctrl+letter standing for another key (Ctrl+B for
  // Ctrl+Left) or for none (Ctrl+G), that control byte, which pollKey gives
  // as the character typed; 0 otherwise.
  std::uint8_t code = 0;

  friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

}  // namespace hiscat
