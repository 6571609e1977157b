// The bytes real terminal emulators send for the keys, replayed through the
// decoder, and what those keys then do in an answer and in pollKey.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/failure.hpp"
#include "console/console.hpp"
#include "support/virtual_terminal.hpp"
#include "term/key_decoder.hpp"

namespace hiscat {
namespace {

using Keys = std::vector<KeyEvent>;
using testing::VirtualTerminal;

constexpr KeyEvent key(Key k, std::uint8_t code = 0) { return KeyEvent{k, code}; }
constexpr KeyEvent fn(std::uint8_t number) { return KeyEvent{Key::Function, number}; }
// Stands for a sequence taken whole that the console has no key for, such as st's Ctrl+Insert.
// Expecting it alone also means that none of its bytes may come out as characters.
constexpr KeyEvent unknown() { return KeyEvent{Key::Unknown, 0}; }

// Each string is one read. The keys ready after a read are taken before the next is fed, and the
// result joins them in order, so a test sees the keys but not which read gave them.
Keys decodeAll(const std::vector<std::string>& reads) {
  KeyDecoder decoder(InputEncoding::Utf8);
  Keys keys;
  for (const std::string& bytes : reads) {
    decoder.feed(bytes);
    while (std::optional<KeyEvent> event = decoder.next()) keys.push_back(*event);
  }
  // Called only after the last read is drained, so that a sequence split over reads is not cut at
  // the split. The loop below collects whatever this settles.
  decoder.expire();
  while (std::optional<KeyEvent> event = decoder.next()) keys.push_back(*event);
  return keys;
}

struct EmulatorKey {
  const char* terminal;
  const char* key;
  std::string bytes;
  KeyEvent event;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// EmulatorKey. Without it a failing row would be shown as raw bytes instead of, say, "urxvt
// Ctrl+End".
void PrintTo(const EmulatorKey& c, std::ostream* os) { *os << c.terminal << " " << c.key; }

// Keys with modifiers that the console has no key for stay one unknown key:
// the bell, never stray characters.
const EmulatorKey EmulatorKeys[] = {
    // st 0.9 in its normal keypad mode, then in application cursor mode.
    {"st", "Insert", "\x1b[4h", key(Key::Insert)},
    {"st", "Delete", "\x1b[P", key(Key::Delete)},
    {"st", "Ctrl+End", "\x1b[J", key(Key::CtrlEnd)},
    {"st", "Home", "\x1b[H", key(Key::Home)},
    {"st", "End", "\x1b[4~", key(Key::End)},
    {"st", "Shift+Home", "\x1b[2J", key(Key::Home)},
    {"st", "Shift+End", "\x1b[K", key(Key::End)},
    {"st", "Shift+Insert", "\x1b[4l", key(Key::Insert)},
    {"st", "Shift+Delete", "\x1b[2K", key(Key::Delete)},
    {"st", "Ctrl+Insert", "\x1b[L", unknown()},
    {"st", "Ctrl+Delete", "\x1b[M", unknown()},
    {"st", "Page Up", "\x1b[5~", key(Key::PageUp)},
    {"st", "Left", "\x1b[D", key(Key::Left)},
    {"st", "Ctrl+Left", "\x1b[1;5D", key(Key::CtrlLeft)},
    {"st", "Shift+Right", "\x1b[1;2C", key(Key::Right)},
    {"st", "F1", "\x1bOP", fn(1)},
    {"st", "F12", "\x1b[24~", fn(12)},
    {"st", "Backspace", "\x7f", key(Key::Backspace)},
    {"st", "Up, application cursor", "\x1bOA", key(Key::Up)},
    {"st", "Home, application cursor", "\x1b[1~", key(Key::Home)},
    {"st", "Ctrl+End, application keypad", "\x1b[1;5F", key(Key::CtrlEnd)},
    {"st", "Insert, application keypad", "\x1b[2~", key(Key::Insert)},
    {"st", "Delete, application keypad", "\x1b[3~", key(Key::Delete)},

    // urxvt 9.30: rxvt's `$` for Shift, `^` for Ctrl, `@` for both.
    {"urxvt", "Home", "\x1b[7~", key(Key::Home)},
    {"urxvt", "End", "\x1b[8~", key(Key::End)},
    {"urxvt", "Insert", "\x1b[2~", key(Key::Insert)},
    {"urxvt", "Delete", "\x1b[3~", key(Key::Delete)},
    {"urxvt", "Ctrl+End", "\x1b[8^", key(Key::CtrlEnd)},
    {"urxvt", "Ctrl+Shift+End", "\x1b[8@", key(Key::CtrlEnd)},
    {"urxvt", "Ctrl+Left", "\x1bOd", key(Key::CtrlLeft)},
    {"urxvt", "Ctrl+Right", "\x1bOc", key(Key::CtrlRight)},
    {"urxvt", "Ctrl+Up", "\x1bOa", unknown()},
    {"urxvt", "Ctrl+Down", "\x1bOb", unknown()},
    {"urxvt", "Shift+Up", "\x1b[a", key(Key::Up)},
    {"urxvt", "Shift+Down", "\x1b[b", key(Key::Down)},
    {"urxvt", "Shift+Right", "\x1b[c", key(Key::Right)},
    {"urxvt", "Shift+Left", "\x1b[d", key(Key::Left)},
    {"urxvt", "Shift+Home", "\x1b[7$", key(Key::Home)},
    {"urxvt", "Shift+End", "\x1b[8$", key(Key::End)},
    {"urxvt", "Shift+Delete", "\x1b[3$", key(Key::Delete)},
    {"urxvt", "Ctrl+Home", "\x1b[7^", unknown()},
    {"urxvt", "Ctrl+Delete", "\x1b[3^", unknown()},
    {"urxvt", "Ctrl+Page Up", "\x1b[5^", unknown()},
    {"urxvt", "F1", "\x1b[11~", fn(1)},
    {"urxvt", "F4", "\x1b[14~", fn(4)},
    {"urxvt", "F5", "\x1b[15~", fn(5)},
    {"urxvt", "Ctrl+F1", "\x1b[11^", unknown()},
    {"urxvt", "Shift+F11", "\x1b[23$", unknown()},
    {"urxvt", "keypad Enter, application keypad", "\x1bOM", key(Key::Enter)},

    // The Linux console.
    {"Linux console", "F1", "\x1b[[A", fn(1)},
    {"Linux console", "F4", "\x1b[[D", fn(4)},
    {"Linux console", "F5", "\x1b[[E", fn(5)},
    {"Linux console", "F6", "\x1b[17~", fn(6)},
    {"Linux console", "Home", "\x1b[1~", key(Key::Home)},
    {"Linux console", "End", "\x1b[4~", key(Key::End)},
    {"Linux console", "Insert", "\x1b[2~", key(Key::Insert)},
    {"Linux console", "Delete", "\x1b[3~", key(Key::Delete)},
    {"Linux console", "Page Down", "\x1b[6~", key(Key::PageDown)},
    {"Linux console", "Down", "\x1b[B", key(Key::Down)},
    {"Linux console", "keypad 5", "\x1b[G", unknown()},
    {"Linux console", "Shift+F3", "\x1b[25~", unknown()},

    // xterm 379 and those that follow it (kitty, alacritty, VTE, mlterm).
    {"xterm", "Home", "\x1b[H", key(Key::Home)},
    {"xterm", "End, application cursor", "\x1bOF", key(Key::End)},
    {"xterm", "Shift+Left", "\x1b[1;2D", key(Key::Left)},
    {"xterm", "Shift+Up", "\x1b[1;2A", key(Key::Up)},
    {"xterm", "Shift+Home", "\x1b[1;2H", key(Key::Home)},
    {"xterm", "Shift+End", "\x1b[1;2F", key(Key::End)},
    {"xterm", "Shift+Insert", "\x1b[2;2~", key(Key::Insert)},
    {"xterm", "Shift+Delete", "\x1b[3;2~", key(Key::Delete)},
    {"xterm", "Shift+Page Up", "\x1b[5;2~", key(Key::PageUp)},
    {"xterm", "Shift+Page Down", "\x1b[6;2~", key(Key::PageDown)},
    {"xterm", "Ctrl+Left", "\x1b[1;5D", key(Key::CtrlLeft)},
    {"xterm", "Ctrl+Right", "\x1b[1;5C", key(Key::CtrlRight)},
    {"xterm", "Ctrl+End", "\x1b[1;5F", key(Key::CtrlEnd)},
    {"xterm", "Ctrl+Shift+Left", "\x1b[1;6D", key(Key::CtrlLeft)},
    {"xterm", "Ctrl+Shift+Right", "\x1b[1;6C", key(Key::CtrlRight)},
    {"xterm", "Ctrl+Shift+End", "\x1b[1;6F", key(Key::CtrlEnd)},
    {"xterm", "Ctrl+Left, modifyCursorKeys 0", "\x1b[5D", key(Key::CtrlLeft)},
    {"xterm", "Ctrl+Left, modifyCursorKeys 0, application cursor", "\x1bO5D", key(Key::CtrlLeft)},
    {"xterm", "Ctrl+End, modifyCursorKeys 0, application cursor", "\x1bO5F", key(Key::CtrlEnd)},
    {"xterm", "Home, VT220 keyboard", "\x1b[1~", key(Key::Home)},
    {"xterm", "Shift+Home, VT220 keyboard", "\x1b[1;2~", key(Key::Home)},
    {"xterm", "Shift+End, VT220 keyboard", "\x1b[4;2~", key(Key::End)},
    {"xterm", "Ctrl+End, VT220 keyboard", "\x1b[4;5~", key(Key::CtrlEnd)},
    {"xterm", "Ctrl+Shift+End, VT220 keyboard", "\x1b[4;6~", key(Key::CtrlEnd)},
    {"xterm", "Ctrl+Enter, modifyOtherKeys", "\x1b[27;5;13~", key(Key::CtrlEnter)},
    {"xterm", "Ctrl+Enter, formatOtherKeys", "\x1b[13;5u", key(Key::CtrlEnter)},
    {"xterm", "Ctrl+Enter, default", "\r", key(Key::Enter)},
    {"xterm", "keypad Enter, application keypad", "\x1bOM", key(Key::Enter)},
    {"xterm", "Alt+Left", "\x1b[1;3D", unknown()},
    {"xterm", "Ctrl+Up", "\x1b[1;5A", unknown()},
    {"xterm", "Ctrl+Home", "\x1b[1;5H", unknown()},
    {"xterm", "Ctrl+Page Up", "\x1b[5;5~", unknown()},
    {"xterm", "Ctrl+Delete", "\x1b[3;5~", unknown()},
    {"xterm", "Shift+F1", "\x1b[1;2P", unknown()},
    {"xterm", "Ctrl+F5", "\x1b[15;5~", unknown()},
    {"xterm", "Shift+Tab", "\x1b[Z", unknown()},
    {"alacritty", "keypad Enter", "\n", key(Key::Enter)},
    {"kitty", "Ctrl+Enter", "\r", key(Key::Enter)},
    {"kitty", "Ctrl+Enter, keyboard protocol", "\x1b[13;5u", key(Key::CtrlEnter)},
};

class EmulatorBytes : public ::testing::TestWithParam<EmulatorKey> {};

// Whole, byte by byte, and as one read with the next key: one key each time,
// and the key after it is itself.
TEST_P(EmulatorBytes, DecodeToOneKey) {
  const EmulatorKey& c = GetParam();
  EXPECT_EQ(decodeAll({c.bytes}), Keys{c.event});
  std::vector<std::string> bytewise;
  // Builds a string of one copy of b. "\x1b[5~" becomes four reads, the first three ending in
  // mid-sequence, so the decoder has to keep its place from one feed to the next.
  for (char b : c.bytes) bytewise.emplace_back(1, b);
  EXPECT_EQ(decodeAll(bytewise), Keys{c.event});
  // The x shows where the decoder ended the key. For urxvt's "\x1b[8$" the dollar must end it, or
  // x would be taken as the final byte and vanish. For the Linux console's "\x1b[[A" the second
  // bracket must not end it, or A would come out as a character.
  EXPECT_EQ(decodeAll({c.bytes + "x"}), (Keys{c.event, KeyEvent{Key::Character, 'x'}}));
}

// No name generator is given, so the tests are numbered in table order and a row put in the middle
// renumbers those after it. PrintTo tells which row failed.
INSTANTIATE_TEST_SUITE_P(Terminals, EmulatorBytes, ::testing::ValuesIn(EmulatorKeys));

// rxvt's `$` ends a key only straight after a number; elsewhere it is an
// intermediate byte, and the sequence runs on to its final byte.
TEST(EmulatorBytes, DollarEndsOnlyTheRxvtKeys) {
  // Two parameters, 1;2, are not rxvt's single number: the dollar is an intermediate byte, y ends
  // the sequence, and only z is left as a character.
  EXPECT_EQ(decodeAll({"\x1b[1;2$yz"}), (Keys{unknown(), KeyEvent{Key::Character, 'z'}}));
  // The same bytes with a read ending on the dollar. Settling the key there would let y out as a
  // character.
  EXPECT_EQ(decodeAll({"\x1b[1;2$", "yz"}), (Keys{unknown(), KeyEvent{Key::Character, 'z'}}));
  // With no number at all the sequence runs on to z, which is swallowed as its final byte.
  EXPECT_EQ(decodeAll({"\x1b[$z"}), (Keys{unknown()}));
}

class TerminalKeysInConsole : public ::testing::Test {
 protected:
  // Runs f, which should end the program by throwing ProgramExit, and gives the status it carries.
  // Another exception passes through to GoogleTest, which fails the test for it.
  int exitStatusOf(const std::function<void()>& f) {
    try {
      f();
    } catch (const ProgramExit& exit) {
      return exit.status;
    }
    // FAIL would not compile here, as it returns without a value from a function that gives an
    // int. The -1 after it also differs from the 0 the caller expects.
    ADD_FAILURE() << "the program did not end";
    return -1;
  }

  // Declared before console, which is built on it: members are made in this order and destroyed in
  // reverse, so the terminal outlives the console.
  VirtualTerminal terminal{InputEncoding::Utf8};
  Console console{terminal};
};

// An answer edited with st's keys: Delete, Insert and Ctrl+End act.
TEST_F(TerminalKeysInConsole, StEditingKeysEditTheAnswer) {
  // Home puts the cursor on a, Delete leaves bcdef, and Insert switches from overtyping to
  // inserting, so X and Y go in before b: XYbcdef.
  terminal.type("abcdef").type("\x1b[H").type("\x1b[P").type("\x1b[4h").type("XY");
  // Right steps over b and Ctrl+End cuts cdef, which leaves XYb. Had Insert done nothing, X and Y
  // would have replaced b and c, and the answer would be XYd.
  terminal.type("\x1b[C").type("\x1b[J").type("\n");
  EXPECT_EQ(console.readText(""), "XYb");
  EXPECT_EQ(terminal.bells(), 0);
}

// Ctrl+Z is never typed into the answer and rings no bell; the terminal
// stops the program for it.
TEST_F(TerminalKeysInConsole, CtrlZTypesNothing) {
  // The literal is split because a hex escape takes every hex digit after it: in "\x1ab" the b
  // would become part of the number.
  terminal.type(
      "a\x1a"
      "b\r");
  EXPECT_EQ(console.readText(""), "ab");
  EXPECT_EQ(terminal.bells(), 0);
}

// pollKey gives a Ctrl+letter as the byte typed, whatever it stands for in
// an answer, and does not take Ctrl+Z for a key.
TEST_F(TerminalKeysInConsole, PollKeyGivesCtrlLettersAsTheirBytes) {
  terminal.type("\x02").type("\x15").type("\x07").type("\x14").type("\x1a").type("\n");
  EXPECT_EQ(console.pollKey(), "\x02");
  EXPECT_EQ(console.pollKey(), "\x15");
  EXPECT_EQ(console.pollKey(), "\x07");
  EXPECT_EQ(console.pollKey(), "\x14");
  // Ctrl+Z gives an empty string but is used up, since the next poll already gets the Enter.
  EXPECT_EQ(console.pollKey(), "");
  // The line feed typed comes back as a carriage return, the one byte pollKey gives for Enter
  // here.
  EXPECT_EQ(console.pollKey(), "\r");
  terminal.endInput();
  // Every typed key has been taken by now, so the wait meets the end of the input and must end the
  // program with status 0.
  EXPECT_EQ(exitStatusOf([&] { console.waitForKey(); }), 0);
}

}  // namespace
}  // namespace hiscat
