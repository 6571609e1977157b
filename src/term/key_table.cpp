#include "term/key_table.hpp"

namespace hiscat {

namespace {

constexpr KeyEvent key(Key k) { return KeyEvent{k, 0}; }
constexpr KeyEvent function(std::uint8_t number) { return KeyEvent{Key::Function, number}; }
constexpr KeyEvent character(std::uint8_t code) { return KeyEvent{Key::Character, code}; }
// A Ctrl+letter standing for another key, or for none: keeps its byte.
constexpr KeyEvent ctrl(Key k, std::uint8_t byte) { return KeyEvent{k, byte}; }

// Each key in its normal (CSI) and application (SS3) forms, then the forms of
// xterm (modifiers as `1 ; m` or `n ; m ~`), st in its normal keypad mode,
// rxvt (`$` with Shift, `^` with Ctrl, `@` with both) and the Linux console.
// Shift does not change an editing key, as on the PC keyboard; other
// modifiers make other keys, which the table leaves unknown.
constexpr std::array Sequences = {
    // Arrows, then with Shift: xterm, rxvt
    KeySequence{"\x1b[D", key(Key::Left)},
    KeySequence{"\x1b[C", key(Key::Right)},
    KeySequence{"\x1b[A", key(Key::Up)},
    KeySequence{"\x1b[B", key(Key::Down)},
    KeySequence{"\x1bOD", key(Key::Left)},
    KeySequence{"\x1bOC", key(Key::Right)},
    KeySequence{"\x1bOA", key(Key::Up)},
    KeySequence{"\x1bOB", key(Key::Down)},
    KeySequence{"\x1b[1;2D", key(Key::Left)},
    KeySequence{"\x1b[1;2C", key(Key::Right)},
    KeySequence{"\x1b[1;2A", key(Key::Up)},
    KeySequence{"\x1b[1;2B", key(Key::Down)},
    KeySequence{"\x1b[d", key(Key::Left)},
    KeySequence{"\x1b[c", key(Key::Right)},
    KeySequence{"\x1b[a", key(Key::Up)},
    KeySequence{"\x1b[b", key(Key::Down)},
    // Home: xterm, VT220 and Linux console, rxvt; with Shift: xterm, st, rxvt
    KeySequence{"\x1b[H", key(Key::Home)},
    KeySequence{"\x1bOH", key(Key::Home)},
    KeySequence{"\x1b[1~", key(Key::Home)},
    KeySequence{"\x1b[7~", key(Key::Home)},
    KeySequence{"\x1b[1;2H", key(Key::Home)},
    KeySequence{"\x1b[1;2~", key(Key::Home)},
    KeySequence{"\x1b[2J", key(Key::Home)},
    KeySequence{"\x1b[7$", key(Key::Home)},
    // End, the same way
    KeySequence{"\x1b[F", key(Key::End)},
    KeySequence{"\x1bOF", key(Key::End)},
    KeySequence{"\x1b[4~", key(Key::End)},
    KeySequence{"\x1b[8~", key(Key::End)},
    KeySequence{"\x1b[1;2F", key(Key::End)},
    KeySequence{"\x1b[4;2~", key(Key::End)},
    KeySequence{"\x1b[K", key(Key::End)},
    KeySequence{"\x1b[8$", key(Key::End)},
    // Insert and Delete: VT220, st; with Shift: xterm, st, rxvt
    KeySequence{"\x1b[2~", key(Key::Insert)},
    KeySequence{"\x1b[4h", key(Key::Insert)},
    KeySequence{"\x1b[2;2~", key(Key::Insert)},
    KeySequence{"\x1b[4l", key(Key::Insert)},
    KeySequence{"\x1b[2$", key(Key::Insert)},
    KeySequence{"\x1b[3~", key(Key::Delete)},
    KeySequence{"\x1b[P", key(Key::Delete)},
    KeySequence{"\x1b[3;2~", key(Key::Delete)},
    KeySequence{"\x1b[2K", key(Key::Delete)},
    KeySequence{"\x1b[3$", key(Key::Delete)},
    // Page Up, Page Down; with Shift: xterm, rxvt
    KeySequence{"\x1b[5~", key(Key::PageUp)},
    KeySequence{"\x1b[6~", key(Key::PageDown)},
    KeySequence{"\x1b[5;2~", key(Key::PageUp)},
    KeySequence{"\x1b[6;2~", key(Key::PageDown)},
    KeySequence{"\x1b[5$", key(Key::PageUp)},
    KeySequence{"\x1b[6$", key(Key::PageDown)},
    // Ctrl with Left and Right: xterm, its older forms (the modifier first,
    // also after SS3), rxvt; then with Ctrl+Shift
    KeySequence{"\x1b[1;5D", key(Key::CtrlLeft)},
    KeySequence{"\x1b[1;5C", key(Key::CtrlRight)},
    KeySequence{"\x1b[5D", key(Key::CtrlLeft)},
    KeySequence{"\x1b[5C", key(Key::CtrlRight)},
    KeySequence{"\x1bO5D", key(Key::CtrlLeft)},
    KeySequence{"\x1bO5C", key(Key::CtrlRight)},
    KeySequence{"\x1bOd", key(Key::CtrlLeft)},
    KeySequence{"\x1bOc", key(Key::CtrlRight)},
    KeySequence{"\x1b[1;6D", key(Key::CtrlLeft)},
    KeySequence{"\x1b[1;6C", key(Key::CtrlRight)},
    // Ctrl+End: xterm, its older and VT220 forms, st, rxvt; then with Ctrl+Shift
    KeySequence{"\x1b[1;5F", key(Key::CtrlEnd)},
    KeySequence{"\x1b[5F", key(Key::CtrlEnd)},
    KeySequence{"\x1bO5F", key(Key::CtrlEnd)},
    KeySequence{"\x1b[4;5~", key(Key::CtrlEnd)},
    KeySequence{"\x1b[J", key(Key::CtrlEnd)},
    KeySequence{"\x1b[8^", key(Key::CtrlEnd)},
    KeySequence{"\x1b[1;6F", key(Key::CtrlEnd)},
    KeySequence{"\x1b[4;6~", key(Key::CtrlEnd)},
    KeySequence{"\x1b[8@", key(Key::CtrlEnd)},
    // Keypad Enter in application keypad mode; Ctrl+Enter where a terminal
    // reports it apart from Enter (xterm's modifyOtherKeys, the CSI u form)
    KeySequence{"\x1bOM", key(Key::Enter)},
    KeySequence{"\x1b[13;5u", key(Key::CtrlEnter)},
    KeySequence{"\x1b[27;5;13~", key(Key::CtrlEnter)},
    // F1 to F4: SS3, VT220, Linux console
    KeySequence{"\x1bOP", function(1)},
    KeySequence{"\x1bOQ", function(2)},
    KeySequence{"\x1bOR", function(3)},
    KeySequence{"\x1bOS", function(4)},
    KeySequence{"\x1b[11~", function(1)},
    KeySequence{"\x1b[12~", function(2)},
    KeySequence{"\x1b[13~", function(3)},
    KeySequence{"\x1b[14~", function(4)},
    KeySequence{"\x1b[[A", function(1)},
    KeySequence{"\x1b[[B", function(2)},
    KeySequence{"\x1b[[C", function(3)},
    KeySequence{"\x1b[[D", function(4)},
    // F5 to F12 (16 and 22 are not used by any terminal)
    KeySequence{"\x1b[15~", function(5)},
    KeySequence{"\x1b[[E", function(5)},
    KeySequence{"\x1b[17~", function(6)},
    KeySequence{"\x1b[18~", function(7)},
    KeySequence{"\x1b[19~", function(8)},
    KeySequence{"\x1b[20~", function(9)},
    KeySequence{"\x1b[21~", function(10)},
    KeySequence{"\x1b[23~", function(11)},
    KeySequence{"\x1b[24~", function(12)},
};

// Ctrl+letter is its letter's control byte. Those that are the bytes of a key
// are that key (Ctrl+H Backspace, Ctrl+I Tab, Ctrl+J and Ctrl+M Enter); the
// editing ones act as the key they stand for; the rest are typed, except
// Ctrl+G and Ctrl+L (refused), Ctrl+T (nothing), Ctrl+C and Ctrl+Z.
constexpr std::array<KeyEvent, 32> ControlKeys = {
    key(Key::Unknown),        // 0   NUL
    character(1),             // 1   Ctrl+A
    ctrl(Key::CtrlLeft, 2),   // 2   Ctrl+B
    key(Key::Break),          // 3   Ctrl+C
    character(4),             // 4   Ctrl+D
    ctrl(Key::CtrlEnd, 5),    // 5   Ctrl+E
    ctrl(Key::CtrlRight, 6),  // 6   Ctrl+F
    ctrl(Key::Unknown, 7),    // 7   Ctrl+G
    key(Key::Backspace),      // 8   Ctrl+H
    key(Key::Tab),            // 9   Ctrl+I
    key(Key::Enter),          // 10  Ctrl+J: keypad Enter sends LF in some terminals
    ctrl(Key::Home, 11),      // 11  Ctrl+K
    ctrl(Key::Unknown, 12),   // 12  Ctrl+L
    key(Key::Enter),          // 13  Ctrl+M
    ctrl(Key::End, 14),       // 14  Ctrl+N
    character(15),            // 15  Ctrl+O
    character(16),            // 16  Ctrl+P
    character(17),            // 17  Ctrl+Q
    ctrl(Key::Insert, 18),    // 18  Ctrl+R
    character(19),            // 19  Ctrl+S
    ctrl(Key::CtrlT, 20),     // 20  Ctrl+T
    ctrl(Key::Escape, 21),    // 21  Ctrl+U
    character(22),            // 22  Ctrl+V
    character(23),            // 23  Ctrl+W
    character(24),            // 24  Ctrl+X
    character(25),            // 25  Ctrl+Y
    key(Key::Suspend),        // 26  Ctrl+Z
    key(Key::Escape),         // 27  ESC, decoded apart
    key(Key::Unknown),        // 28  Ctrl+backslash
    key(Key::Unknown),        // 29  Ctrl+]
    key(Key::Unknown),        // 30  Ctrl+^
    key(Key::Unknown),        // 31  Ctrl+_
};

}  // namespace

std::span<const KeySequence> keySequences() { return Sequences; }

const std::array<KeyEvent, 32>& controlKeys() { return ControlKeys; }

}  // namespace hiscat
