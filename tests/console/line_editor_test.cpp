/*
 * Drives LineEditor with short key scripts and checks the text, position, insert mode and outcomes
 * that are left. A script is a list of Step values: byte strings pass through a KeyDecoder first,
 * while Key and KeyEvent values reach the editor as they are. run() feeds the whole script to a
 * fresh editor and returns that editor with one outcome per key event, so no state passes from one
 * case to the next. The EditCase table pins the final state after a script; the plain tests after
 * it look at outcomes, insert mode and one longer sequence.
 */
#include "console/line_editor.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "term/key_decoder.hpp"

namespace hiscat {
namespace {

using Outcome = LineEditor::Outcome;

// Keys come as the decoder gives them for the bytes a terminal sends.
std::vector<KeyEvent> decoded(std::string_view bytes) {
  // With this encoding a byte from 128 up is a character by itself: the table expects code(255)
  // followed by code(128) to give a text of two characters. The decoder is new on each call, so a
  // sequence split over two steps would not be joined.
  KeyDecoder decoder(InputEncoding::SingleByte);
  decoder.feed(bytes);
  decoder.expire();
  // The keys are drained only after all the bytes are fed and expire() has run, so one call
  // returns everything that these bytes produce.
  std::vector<KeyEvent> keys;
  while (std::optional<KeyEvent> key = decoder.next()) keys.push_back(*key);
  return keys;
}

// Maps a capital letter to its control code by its place in the alphabet: 'B' gives 2 and 'Z'
// gives 26. Pass capitals only; the offset is taken from 'A'.
std::string ctrl(char letter) { return std::string(1, static_cast<char>(letter - 'A' + 1)); }
// The length is given explicitly, so code(0) is a string holding one zero byte rather than an
// empty one.
std::string code(int value) { return std::string(1, static_cast<char>(value)); }
KeyEvent fn(int number) { return KeyEvent{Key::Function, static_cast<std::uint8_t>(number)}; }

// One step of a key script: the keys of some typed bytes, or one key.
struct Step {
  // The constructors are left implicit so that a braced script can mix literals, strings, keys and
  // events. This overload is needed beside the std::string one, because a literal would otherwise
  // take two user-defined conversions to become a Step, which the language does not allow.
  Step(const char* bytes) : events(decoded(bytes)) {}
  Step(const std::string& bytes) : events(decoded(bytes)) {}
  Step(Key key) : events{KeyEvent{key, 0}} {}
  Step(KeyEvent event) : events{event} {}
  std::vector<KeyEvent> events;
};

// What a script leaves behind: the editor in its last state, the number of Bell outcomes, and the
// outcome of each key event in order.
struct Typed {
  LineEditor editor;
  int bells = 0;
  std::vector<Outcome> outcomes;
};

// Applies every event of every step, even after an Accept, so a script does not stop at Enter.
// Outcomes are counted by event and not by step: "ab" followed by Enter gives three. An empty
// script gives no outcomes, and calling back() on them would then be invalid.
Typed run(const std::vector<Step>& steps) {
  Typed typed;
  for (const Step& step : steps) {
    for (const KeyEvent& event : step.events) {
      const Outcome outcome = typed.editor.apply(event);
      typed.outcomes.push_back(outcome);
      if (outcome == Outcome::Bell) ++typed.bells;
    }
  }
  return typed;
}

// One row of the table: the script and the state expected after its last key. The position counts
// from 0 and may equal the text length, which means the cursor stands after the last character.
struct EditCase {
  const char* name;
  std::vector<Step> keys;
  std::string text;
  std::size_t position;
  bool insertMode;
  int bells;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name for the parameter,
// so it must stay in the namespace of EditCase.
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class LineEditorTable : public ::testing::TestWithParam<EditCase> {};

TEST_P(LineEditorTable, LeavesTextPositionModeAndBells) {
  const EditCase& c = GetParam();
  const Typed typed = run(c.keys);
  EXPECT_EQ(typed.editor.text(), c.text);
  EXPECT_EQ(typed.editor.position(), c.position);
  EXPECT_EQ(typed.editor.insertMode(), c.insertMode);
  // The bell count tells a refused key from one that does nothing quietly. Delete at the end of a
  // line and Right at the end of a full line both leave the state alone, but only the second
  // rings.
  EXPECT_EQ(typed.bells, c.bells);
}

// A line at the 255 character limit: one more character is refused, while overwriting still works
// because the length does not grow.
const std::string Full(255, 'a');

// Some rows worked through. Ctrl+Left in "ab..cd  " starts at 8, passes the two blanks, then "cd",
// and stops at 4. Tab over "abcdefghij" from 1 replaces positions 1 to 7 and leaves "ij". In
// "typing keeps insert", Backspace leaves "a", Delete finds nothing, and Tab adds seven blanks to
// reach 8. Near the limit, Tab from 247 needs one blank and fits, but from 248 the next stop is
// 256, so nothing is added and the bell rings.
INSTANTIATE_TEST_SUITE_P(
    Keys, LineEditorTable,
    ::testing::Values(
        // Characters: overwrite by default, insert after Insert.
        EditCase{"typing appends", {"abc"}, "abc", 3, false, 0},
        EditCase{"overwrite in the middle", {"abc", Key::Home, Key::Right, "X"}, "aXc", 2, false, 0},
        EditCase{"overwrite past the end appends", {"ab", Key::Home, "XYZ"}, "XYZ", 3, false, 0},
        EditCase{"insert in the middle", {"abc", Key::Home, Key::Insert, "XY"}, "XYabc", 2, true, 0},
        EditCase{"code 255 is a character", {code(255), code(128)}, "\xff\x80", 2, false, 0},

        // Deleting.
        EditCase{"backspace deletes before", {"abc", Key::Backspace}, "ab", 2, false, 0},
        EditCase{"backspace in the middle", {"abcd", Key::Left, Key::Left, Key::Backspace}, "acd", 1, false, 0},
        EditCase{"backspace at 0 deletes at the position", {"abc", Key::Home, Key::Backspace}, "bc", 0, false, 0},
        EditCase{"backspace on an empty line", {Key::Backspace}, "", 0, false, 0},
        EditCase{"delete at the position", {"abc", Key::Left, Key::Left, Key::Delete}, "ac", 1, false, 0},
        EditCase{"delete at the end does nothing", {"abc", Key::Delete}, "abc", 3, false, 0},
        EditCase{
            "ctrl+end cuts the rest", {"abcdef", Key::Home, Key::Right, Key::Right, Key::CtrlEnd}, "ab", 2, false, 0},
        EditCase{"escape clears the line", {"abc", Key::Left, Key::Escape}, "", 0, false, 0},

        // Moving.
        EditCase{"left at 0 stays", {"a", Key::Home, Key::Left}, "a", 0, false, 0},
        EditCase{"right in the line moves", {"ab", Key::Home, Key::Right}, "ab", 1, false, 0},
        EditCase{"right at the end appends a blank", {"ab", Key::Right, Key::Right}, "ab  ", 4, false, 0},
        EditCase{"home and end", {"abc", Key::Home, Key::End}, "abc", 3, false, 0},
        EditCase{"ctrl+left to the previous word", {"one two", Key::CtrlLeft}, "one two", 4, false, 0},
        EditCase{"ctrl+left twice", {"one two", Key::CtrlLeft, Key::CtrlLeft}, "one two", 0, false, 0},
        EditCase{"ctrl+left across punctuation", {"ab..cd  ", Key::CtrlLeft}, "ab..cd  ", 4, false, 0},
        EditCase{"ctrl+left with no word before", {"  ", Key::CtrlLeft}, "  ", 0, false, 0},
        EditCase{"ctrl+right to the next word", {"one two", Key::Home, Key::CtrlRight}, "one two", 4, false, 0},
        EditCase{"ctrl+right with no next word",
                 {"one two", Key::Home, Key::CtrlRight, Key::CtrlRight},
                 "one two",
                 7,
                 false,
                 0},
        EditCase{"words are letters and digits only", {"a_b.c9", Key::Home, Key::CtrlRight}, "a_b.c9", 2, false, 0},
        EditCase{"code 128 is not a word character",
                 {"x", code(130), "y", Key::Home, Key::CtrlRight},
                 "x\x82y",
                 2,
                 false,
                 0},

        // Tab: blanks to the next multiple of 8, by the overwrite or insert rule.
        EditCase{"tab from 0 gives 8 blanks", {Key::Tab}, "        ", 8, false, 0},
        EditCase{"tab from 3 gives 5 blanks", {"abc", Key::Tab}, "abc     ", 8, false, 0},
        EditCase{"tab from 8 gives 8 more", {Key::Tab, Key::Tab}, std::string(16, ' '), 16, false, 0},
        EditCase{"tab overwrites", {"abcdefghij", Key::Home, Key::Right, Key::Tab}, "a       ij", 8, false, 0},
        EditCase{"tab inserts", {"ab", Key::Home, Key::Insert, Key::Tab}, "        ab", 8, true, 0},

        // Insert mode: switched by Insert, cleared by the moving keys.
        EditCase{"insert twice", {Key::Insert, Key::Insert}, "", 0, false, 0},
        EditCase{
            "typing keeps insert", {Key::Insert, "ab", Key::Backspace, Key::Delete, Key::Tab}, "a       ", 8, true, 0},

        // The Ctrl+letter editing keys.
        EditCase{"ctrl+b is ctrl+left", {"one two", ctrl('B')}, "one two", 4, false, 0},
        EditCase{"ctrl+f is ctrl+right", {"one two", Key::Home, ctrl('F')}, "one two", 4, false, 0},
        EditCase{"ctrl+e is ctrl+end", {"abc", Key::Left, ctrl('E')}, "ab", 2, false, 0},
        EditCase{"ctrl+k is home", {"abc", ctrl('K')}, "abc", 0, false, 0},
        EditCase{"ctrl+n is end", {"abc", Key::Home, ctrl('N')}, "abc", 3, false, 0},
        EditCase{"ctrl+r is insert", {"abc", Key::Home, ctrl('R'), "X"}, "Xabc", 1, true, 0},
        EditCase{"ctrl+u is escape", {"abc", ctrl('U')}, "", 0, false, 0},
        EditCase{"control characters typed",
                 {ctrl('A'), ctrl('D'), ctrl('O'), ctrl('P'), ctrl('Q'), ctrl('S'), ctrl('V'), ctrl('W'), ctrl('X'),
                  ctrl('Y')},
                 "\x01\x04\x0f\x10\x11\x13\x16\x17\x18\x19",
                 10,
                 false,
                 0},
        // Ctrl+Z suspends the program; in the answer it is nothing at all.
        EditCase{"ctrl+z types nothing", {"ab", Key::Left, Key::Insert, ctrl('Z')}, "ab", 1, true, 0},

        // Keys that do nothing, silently.
        EditCase{"ctrl+enter, ctrl+t and F keys",
                 {"ab", Key::Left, Key::CtrlEnter, ctrl('T'), fn(1), fn(10), fn(12)},
                 "ab",
                 1,
                 false,
                 0},

        // Keys that ring the bell and change nothing.
        EditCase{"arrows up and down, pages",
                 {"ab", Key::Insert, Key::Up, Key::Down, Key::PageUp, Key::PageDown},
                 "ab",
                 2,
                 true,
                 4},
        EditCase{"unknown keys and other control codes",
                 {"ab", Key::Unknown, code(0), code(7), code(12), code(28), code(31)},
                 "ab",
                 2,
                 false,
                 6},

        // The 255 character limit.
        EditCase{"a full line refuses another character", {Full, "b"}, Full, 255, false, 1},
        EditCase{"a full line still overwrites", {Full, Key::Left, "b"}, std::string(254, 'a') + "b", 255, false, 0},
        EditCase{"a full line refuses an insert", {Full, Key::Home, Key::Insert, "b"}, Full, 0, true, 1},
        EditCase{"right at the end of a full line", {Full, Key::Right}, Full, 255, false, 1},
        EditCase{"tab that would pass 255 is refused whole",
                 {std::string(250, 'a'), Key::Tab},
                 std::string(250, 'a'),
                 250,
                 false,
                 1},
        EditCase{
            "tab from 248 would make 256", {std::string(248, 'a'), Key::Tab}, std::string(248, 'a'), 248, false, 1},
        EditCase{"tab from 247 adds one blank",
                 {std::string(247, 'a'), Key::Tab},
                 std::string(247, 'a') + " ",
                 248,
                 false,
                 0},
        EditCase{"tab overwriting inside a full line",
                 {Full, Key::Home, Key::Tab},
                 std::string(8, ' ') + std::string(247, 'a'),
                 8,
                 false,
                 0}));

// The break, the end of input and Ctrl+Z are decided before an answer sees
// a key (the terminal loop): given one anyway, the line stays as it is.
TEST(LineEditor, EnterAcceptsAndTheTerminalsKeysLeaveTheLine) {
  EXPECT_EQ(run({"ab", Key::Enter}).outcomes.back(), Outcome::Accept);
  // Enter also works when it arrives as the carriage return byte through the decoder, not just as
  // a ready-made key.
  EXPECT_EQ(run({code(13)}).outcomes.back(), Outcome::Accept);
  // These keys are handed over as events, without the decoder, so the check covers the editor's
  // own handling of them.
  for (Key key : {Key::Break, Key::EndOfInput, Key::Suspend}) {
    const auto ran = run({"ab", key});
    EXPECT_EQ(ran.outcomes.back(), Outcome::Continue) << static_cast<int>(key);
    EXPECT_EQ(ran.editor.text(), "ab");
  }
  EXPECT_EQ(run({Key::Up}).outcomes.back(), Outcome::Bell);
  // back() sees the last event only, so this line checks the outcome of F5; the one for Ctrl+Enter
  // before it is not looked at.
  EXPECT_EQ(run({"a", Key::CtrlEnter, fn(5)}).outcomes.back(), Outcome::Continue);
}

// Every key that leaves insert mode before it acts, and a sample of those that keep it.
TEST(LineEditor, InsertModeEndsOnlyOnMovingKeys) {
  const std::vector<Step> leaving = {
      Key::Home,  Key::End,       Key::Left, Key::Right, Key::CtrlLeft, Key::CtrlRight, Key::CtrlEnd, Key::Escape,
      Key::Enter, Key::CtrlEnter, ctrl('B'), ctrl('F'),  ctrl('E'),     ctrl('K'),      ctrl('N'),    ctrl('U')};
  for (std::size_t i = 0; i < leaving.size(); ++i) {
    // Left has to come before Insert: it ends insert mode itself, so in the other order the check
    // would pass whatever the tested key did. It also puts the position at 1, with a character on
    // either side for the key to act on.
    const Typed typed = run({"ab", Key::Left, Key::Insert, leaving[i]});
    // A Step has no readable form, so the message gives its index in the list above.
    EXPECT_FALSE(typed.editor.insertMode()) << "leaving key " << i;
  }
  // Keys that edit, that do nothing and that ring the bell are all sampled here; a refused key
  // must not switch the mode either.
  const std::vector<Step> keeping = {"x",   ctrl('A'), Key::Backspace, Key::Delete,  Key::Tab,
                                     fn(3), ctrl('T'), Key::Up,        Key::Unknown, Key::PageDown};
  for (std::size_t i = 0; i < keeping.size(); ++i) {
    const Typed typed = run({"ab", Key::Left, Key::Insert, keeping[i]});
    EXPECT_TRUE(typed.editor.insertMode()) << "keeping key " << i;
  }
}

// Ctrl+End then Right: the line is cut, and Right at the new end pads it.
TEST(LineEditor, RightPadsAfterCut) {
  // Ctrl+End at 1 leaves "a". Each Right then stands at the end and appends a blank, moving to 2
  // and 3, and x lands at 3, which gives "a  x" with the position at 4. Nothing of the cut "bcdef"
  // may come back.
  const Typed typed = run({"abcdef", Key::Home, Key::Right, Key::CtrlEnd, Key::Right, Key::Right, "x"});
  EXPECT_EQ(typed.editor.text(), "a  x");
  EXPECT_EQ(typed.editor.position(), 4u);
}

}  // namespace
}  // namespace hiscat
