#include "console/key_table.hpp"

#include <array>

namespace hiscat {

namespace {

constexpr KeyEvent key(Key k) { return KeyEvent{k, 0}; }
constexpr KeyEvent function(std::uint8_t number) { return KeyEvent{Key::Function, number}; }

// Normal (CSI) and application (SS3) cursor keys, the xterm, VT220, rxvt and
// Linux console forms of the editing and function keys.
constexpr std::array Sequences = {
    // Arrows
    KeySequence{"\x1b[D", key(Key::Left)},
    KeySequence{"\x1b[C", key(Key::Right)},
    KeySequence{"\x1b[A", key(Key::Up)},
    KeySequence{"\x1b[B", key(Key::Down)},
    KeySequence{"\x1bOD", key(Key::Left)},
    KeySequence{"\x1bOC", key(Key::Right)},
    KeySequence{"\x1bOA", key(Key::Up)},
    KeySequence{"\x1bOB", key(Key::Down)},
    // Home and End
    KeySequence{"\x1b[H", key(Key::Home)},
    KeySequence{"\x1bOH", key(Key::Home)},
    KeySequence{"\x1b[1~", key(Key::Home)},
    KeySequence{"\x1b[7~", key(Key::Home)},
    KeySequence{"\x1b[F", key(Key::End)},
    KeySequence{"\x1bOF", key(Key::End)},
    KeySequence{"\x1b[4~", key(Key::End)},
    KeySequence{"\x1b[8~", key(Key::End)},
    // Insert, Delete, Page Up, Page Down
    KeySequence{"\x1b[2~", key(Key::Insert)},
    KeySequence{"\x1b[3~", key(Key::Delete)},
    KeySequence{"\x1b[5~", key(Key::PageUp)},
    KeySequence{"\x1b[6~", key(Key::PageDown)},
    // Ctrl with Left, Right, End: xterm modifier 5, then the rxvt forms
    KeySequence{"\x1b[1;5D", key(Key::CtrlLeft)},
    KeySequence{"\x1b[1;5C", key(Key::CtrlRight)},
    KeySequence{"\x1b[1;5F", key(Key::CtrlEnd)},
    KeySequence{"\x1b[5D", key(Key::CtrlLeft)},
    KeySequence{"\x1b[5C", key(Key::CtrlRight)},
    KeySequence{"\x1bOd", key(Key::CtrlLeft)},
    KeySequence{"\x1bOc", key(Key::CtrlRight)},
    KeySequence{"\x1b[8^", key(Key::CtrlEnd)},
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

}  // namespace

std::span<const KeySequence> keySequences() { return Sequences; }

}  // namespace hiscat
