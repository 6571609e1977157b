#include "console/console.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "base/failure.hpp"
#include "support/virtual_terminal.hpp"

namespace hiscat {
namespace {

using testing::screenRow;
using testing::VirtualTerminal;

std::string trimmed(const Screen& screen, int row) {
  std::string text = screenRow(screen, row);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

class ConsoleTest : public ::testing::Test {
 protected:
  // Rows first..last filled with dots, to show which cells an operation touches.
  void dotRows(int first, int last) {
    for (int row = first; row <= last; ++row) {
      console.moveTo(row, 1);
      console.writeText(std::string(80, '.'));
    }
  }

  // Runs f, which must end the program; gives the exit status.
  template <typename F>
  int exitStatusOf(F f) {
    try {
      f();
    } catch (const ProgramExit& exit) {
      return exit.status;
    }
    ADD_FAILURE() << "the program did not end";
    return -1;
  }

  const Screen& screen() const { return console.screen(); }

  VirtualTerminal terminal;
  Console console{terminal};
};

TEST_F(ConsoleTest, EmptyPromptPutsQuestionMarkAtTheCursor) {
  dotRows(16, 16);
  console.moveTo(16, 29);
  terminal.type("abc").enter();
  EXPECT_EQ(console.readText(""), "abc");
  EXPECT_EQ(screenRow(screen(), 16).substr(27, 8), ".? abc..");
  // The first wait shows the cursor where the answer starts.
  ASSERT_FALSE(terminal.frames().empty());
  EXPECT_EQ(terminal.frames().front().row, 16);
  EXPECT_EQ(terminal.frames().front().column, 31);
  EXPECT_EQ(terminal.frames().front().cursor, CursorShape::Underline);
  EXPECT_EQ(screen().cursorRow(), 17);
  EXPECT_EQ(screen().cursorColumn(), 1);
}

TEST_F(ConsoleTest, PromptIsWrittenWithoutTheFitTest) {
  console.moveTo(3, 78);
  terminal.type("x").enter();
  EXPECT_EQ(console.readText("abcd"), "x");
  EXPECT_EQ(screenRow(screen(), 3).substr(77), "abc");
  EXPECT_EQ(trimmed(screen(), 4), "d? x");
}

TEST_F(ConsoleTest, EachKeyRedrawsTheAnswerAndBlanksWhatItNoLongerCovers) {
  dotRows(5, 5);
  console.moveTo(5, 1);
  terminal.type("abcdef").press(Key::Escape).type("x");
  terminal.press(Key::Home).press(Key::Insert).type("y").enter();
  EXPECT_EQ(console.readText("P"), "yx");
  EXPECT_EQ(screenRow(screen(), 5).substr(0, 12), "P? yx    ...");
  // The presented picture after "abcdef" held it, with the cursor after it.
  const auto& frames = terminal.frames();
  ASSERT_GE(frames.size(), 7u);
  EXPECT_EQ(frames[6].column, 10);
}

TEST_F(ConsoleTest, CursorShapeFollowsInsertMode) {
  console.moveTo(1, 1);
  terminal.type("a").press(Key::Insert).type("b").press(Key::Insert).press(Key::Insert).press(Key::Home).enter();
  console.readText("");
  std::vector<CursorShape> shapes;
  for (const auto& frame : terminal.frames()) shapes.push_back(frame.cursor);
  using enum CursorShape;
  EXPECT_EQ(shapes, (std::vector<CursorShape>{Underline, Underline, Block, Block, Underline, Block, Underline}));
}

TEST_F(ConsoleTest, RefusedKeysRingTheTerminalBell) {
  console.moveTo(1, 1);
  terminal.type("a").press(Key::Up).press(Key::Function, 1).press(Key::Unknown).enter();
  EXPECT_EQ(console.readText(""), "a");
  EXPECT_EQ(terminal.bells(), 2);
}

TEST_F(ConsoleTest, RejectedAnswerOnRow17AsksAgainOnRow20) {
  dotRows(17, 21);
  console.moveTo(17, 5);
  terminal.type("a,b").enter().type("ok").enter();
  EXPECT_EQ(console.readText(""), "ok");
  EXPECT_EQ(screenRow(screen(), 17).substr(0, 10), "....? a,b.");
  EXPECT_EQ(screenRow(screen(), 18), std::string(80, '.'));
  EXPECT_EQ(screenRow(screen(), 19), "Redo from start" + std::string(65, '.'));
  EXPECT_EQ(screenRow(screen(), 20), "? ok" + std::string(76, '.'));
  EXPECT_EQ(screenRow(screen(), 21), std::string(80, '.'));
  EXPECT_EQ(screen().cursorRow(), 21);
  EXPECT_EQ(screen().cursorColumn(), 1);
}

TEST_F(ConsoleTest, NumberAnswers) {
  console.clearScreen();
  console.moveTo(2, 1);
  terminal.type(" 1 5.5 ").enter();
  EXPECT_EQ(console.readNumber("n"), 15.5f);
  terminal.enter();
  EXPECT_EQ(console.readNumber("n"), 0.0f);
  terminal.type("2a").enter().type("&H1F").enter();
  EXPECT_EQ(console.readNumber("n"), 31.0f);
  EXPECT_EQ(trimmed(screen(), 4), "n? 2a");
  EXPECT_EQ(trimmed(screen(), 5), "");
  EXPECT_EQ(trimmed(screen(), 6), "Redo from start");
  EXPECT_EQ(trimmed(screen(), 7), "n? &H1F");
}

TEST_F(ConsoleTest, NumberFailureShowsItsMessageBeforeRedo) {
  console.clearScreen();
  console.moveTo(10, 1);
  terminal.type("1E39").enter().type("1%x").enter().type("40000%").enter().type("3").enter();
  EXPECT_EQ(console.readNumber("e"), 3.0f);
  EXPECT_EQ(trimmed(screen(), 10), "e? 1E39");
  EXPECT_EQ(trimmed(screen(), 11), "");
  EXPECT_EQ(trimmed(screen(), 12), "Overflow");
  EXPECT_EQ(trimmed(screen(), 13), "Redo from start");
  EXPECT_EQ(trimmed(screen(), 14), "e? 1%x");
  EXPECT_EQ(trimmed(screen(), 15), "");
  EXPECT_EQ(trimmed(screen(), 16), "Redo from start");
  EXPECT_EQ(trimmed(screen(), 17), "e? 40000%");
  EXPECT_EQ(trimmed(screen(), 19), "Type mismatch");
  EXPECT_EQ(trimmed(screen(), 20), "Redo from start");
  EXPECT_EQ(trimmed(screen(), 21), "e? 3");
}

TEST_F(ConsoleTest, AnswerWrapsAndScrollsOnceFromRow24) {
  dotRows(1, 24);
  console.moveTo(24, 70);
  terminal.type("0123456789abcdefghij");  // 9 on row 24, the rest below
  terminal.press(Key::Backspace).press(Key::Backspace).type("JK").enter();
  const std::uint64_t scrollsBefore = screen().scrollCount();
  EXPECT_EQ(console.readText(""), "0123456789abcdefghJK");
  // One scroll when the answer wrapped, one for the line end after it.
  EXPECT_EQ(screen().scrollCount() - scrollsBefore, 2u);
  EXPECT_EQ(screenRow(screen(), 22).substr(65), "....? 012345678");
  EXPECT_EQ(trimmed(screen(), 23), "9abcdefghJK");
  EXPECT_EQ(trimmed(screen(), 24), "");
  EXPECT_EQ(screen().cursorRow(), 24);
  EXPECT_EQ(screen().cursorColumn(), 1);
}

TEST_F(ConsoleTest, ShorterAnswerBlanksItsSecondRowWithoutUnscrolling) {
  console.clearScreen();
  console.moveTo(24, 1);
  terminal.type(std::string(85, 'z')).press(Key::Escape).type("ok");
  terminal.enter();
  EXPECT_EQ(console.readText(""), "ok");
  // The answer moved up with the scroll and stays there; its second row is blank.
  EXPECT_EQ(screen().scrollCount(), 1u);
  EXPECT_EQ(trimmed(screen(), 23), "? ok");
  EXPECT_EQ(trimmed(screen(), 24), "");
  EXPECT_EQ(screen().cursorRow(), 24);
}

TEST_F(ConsoleTest, AnswerFromRow25ContinuesOnRow24AndRedrawsWithoutScrolling) {
  dotRows(1, 25);
  console.moveTo(25, 75);
  terminal.type("abcdef").press(Key::Left).press(Key::Backspace).type("xy").press(Key::End).enter();
  EXPECT_EQ(console.readText(""), "abcdxy");  // overwrite mode: x replaced the f
  // Row 25 never scrolls; the rest of the answer went to row 24 with one scroll,
  // and the line end after it scrolled once more.
  EXPECT_EQ(screen().scrollCount(), 2u);
  EXPECT_EQ(screenRow(screen(), 25).substr(69), ".....? abcd");
  EXPECT_EQ(trimmed(screen(), 23), "xy");
  EXPECT_EQ(trimmed(screen(), 22), std::string(80, '.'));
  EXPECT_EQ(screen().cursorRow(), 24);
}

TEST_F(ConsoleTest, PromptFillingTheRowStartsTheAnswerOnTheNextRow) {
  console.clearScreen();
  console.moveTo(7, 1);
  terminal.type("x").enter();
  EXPECT_EQ(console.readText(std::string(78, 'p')), "x");
  EXPECT_EQ(terminal.frames().front().row, 7);
  EXPECT_EQ(terminal.frames().front().column, 81);
  EXPECT_EQ(trimmed(screen(), 8), "x");
  EXPECT_EQ(screen().cursorRow(), 9);

  console.moveTo(12, 1);
  terminal.enter();
  EXPECT_EQ(console.readText(std::string(78, 'p')), "");
  EXPECT_EQ(screen().cursorRow(), 13);
}

TEST_F(ConsoleTest, EnterLineEndStartsFromTheEditPosition) {
  console.clearScreen();
  console.moveTo(10, 1);
  terminal.type(std::string(100, 'q')).press(Key::Home).enter();
  console.readText("");
  EXPECT_EQ(screen().cursorRow(), 11);
  EXPECT_EQ(screen().cursorColumn(), 1);
}

TEST_F(ConsoleTest, AnswerEndingInColumn80EndsWithoutAnEmptyRow) {
  console.clearScreen();
  console.moveTo(10, 1);
  terminal.type(std::string(78, 'q')).enter();
  console.readText("");
  // The cursor stood past the edge of the full row, and the line end took it down one row.
  EXPECT_EQ(terminal.frames().back().row, 10);
  EXPECT_EQ(terminal.frames().back().column, 81);
  EXPECT_EQ(screen().cursorRow(), 11);
  EXPECT_EQ(screen().cursorColumn(), 1);
}

TEST_F(ConsoleTest, BreakWhileTypingEndsTheProgramBelowTheAnswer) {
  console.clearScreen();
  console.moveTo(10, 1);
  terminal.type("ab").press(Key::Break).type("zz");  // "zz" was typed ahead and is dropped
  terminal.pressAfterDiscard(Key::Character, 'x');
  EXPECT_EQ(exitStatusOf([&] { console.readText("Q"); }), 0);
  EXPECT_EQ(trimmed(screen(), 10), "Q? ab*Break*");
  EXPECT_EQ(trimmed(screen(), 11), "Hit any key to return to system");
  EXPECT_EQ(trimmed(screen(), 12), "");
  EXPECT_EQ(screen().cursorRow(), 12);
  EXPECT_EQ(screen().cursorColumn(), 1);
  EXPECT_EQ(terminal.discards(), 1);
  EXPECT_EQ(terminal.keysLeft(), 0u);
  // The message was on the terminal, cursor hidden, before the key was awaited.
  EXPECT_EQ(terminal.lastCursor(), CursorShape::Hidden);
  EXPECT_EQ(trimmed(terminal.presentedScreen(), 11), "Hit any key to return to system");
}

// The product's break rule, through the terminal loop: a Ctrl+C drops the
// keys typed before it in the same read, so the answer never gets them.
TEST_F(ConsoleTest, CtrlCDropsTheKeysTypedAheadOfItInTheSameRead) {
  console.clearScreen();
  console.moveTo(4, 1);
  terminal.type("a").type(
      "bc\x03"
      "d");
  terminal.pressAfterDiscard(Key::Enter);
  EXPECT_EQ(exitStatusOf([&] { console.readText(""); }), 0);
  EXPECT_EQ(trimmed(screen(), 4), "? a*Break*");
  EXPECT_EQ(terminal.keysLeft(), 0u);
}

TEST_F(ConsoleTest, CtrlCAndTheSignalActAsTheBreakKey) {
  console.clearScreen();
  console.moveTo(3, 1);
  terminal.type("a").press(Key::Character, 3);
  terminal.pressAfterDiscard(Key::Enter);
  EXPECT_EQ(exitStatusOf([&] { console.readText(""); }), 0);
  EXPECT_EQ(trimmed(screen(), 3), "? a*Break*");

  VirtualTerminal other;
  Console second{other};
  second.clearScreen();
  second.moveTo(5, 1);
  second.writeText("before");
  other.breakAfterKeys(0);  // the signal arrives before the next call
  other.pressAfterDiscard(Key::Up);
  EXPECT_EQ(exitStatusOf([&] { second.writeText("after"); }), 0);
  EXPECT_EQ(trimmed(second.screen(), 5), "before*Break*");
  EXPECT_EQ(trimmed(second.screen(), 6), "Hit any key to return to system");
  EXPECT_EQ(second.screen().cursorRow(), 7);
}

TEST_F(ConsoleTest, EndOfInputEndsAtOnceAndLeavesTheScreen) {
  console.clearScreen();
  console.moveTo(8, 1);
  terminal.type("ab");
  EXPECT_EQ(exitStatusOf([&] { console.readText("Q"); }), 0);
  EXPECT_EQ(trimmed(screen(), 8), "Q? ab");
  EXPECT_EQ(trimmed(screen(), 9), "");
  // The cursor on a fresh line below the last row drawn, for the shell.
  EXPECT_EQ(screen().cursorRow(), 9);
  EXPECT_EQ(screen().cursorColumn(), 1);

  // The end of input while waiting after a break ends without the last line
  // end; the cursor goes below the message all the same.
  VirtualTerminal other;
  Console second{other};
  second.clearScreen();
  other.press(Key::Break);
  EXPECT_EQ(exitStatusOf([&] { second.waitForKey(); }), 0);
  EXPECT_EQ(trimmed(second.screen(), 2), "Hit any key to return to system");
  EXPECT_EQ(trimmed(second.screen(), 3), "");
  EXPECT_EQ(second.screen().cursorRow(), 3);

  // A screen drawn down to row 24: the fresh line is row 25.
  VirtualTerminal full;
  Console third{full};
  third.clearScreen();
  third.moveTo(24, 70);
  third.writeText("bottom");
  third.moveTo(3, 1);
  EXPECT_EQ(exitStatusOf([&] { third.waitForKey(); }), 0);
  EXPECT_EQ(third.screen().cursorRow(), 25);
  EXPECT_EQ(third.screen().cursorColumn(), 1);
}

struct PollCase {
  KeyEvent key;
  std::string bytes;
};

TEST_F(ConsoleTest, PollKeyGivesOneByteOrZeroAndScanCode) {
  using namespace std::string_literals;
  const std::vector<PollCase> cases = {
      {{Key::Character, 'a'}, "a"},     {{Key::Character, 200}, "\xc8"},  {{Key::Character, 1}, "\x01"},
      {{Key::Enter, 0}, "\r"},          {{Key::CtrlEnter, 0}, "\n"},      {{Key::Tab, 0}, "\t"},
      {{Key::Backspace, 0}, "\b"},      {{Key::Escape, 0}, "\x1b"},       {{Key::Up, 0}, "\0\x48"s},
      {{Key::Down, 0}, "\0\x50"s},      {{Key::Left, 0}, "\0\x4b"s},      {{Key::Right, 0}, "\0\x4d"s},
      {{Key::Home, 0}, "\0\x47"s},      {{Key::End, 0}, "\0\x4f"s},       {{Key::PageUp, 0}, "\0\x49"s},
      {{Key::PageDown, 0}, "\0\x51"s},  {{Key::Insert, 0}, "\0\x52"s},    {{Key::Delete, 0}, "\0\x53"s},
      {{Key::Function, 1}, "\0\x3b"s},  {{Key::Function, 10}, "\0\x44"s}, {{Key::Function, 11}, "\0\x85"s},
      {{Key::Function, 12}, "\0\x86"s}, {{Key::CtrlLeft, 0}, "\0\x73"s},  {{Key::CtrlRight, 0}, "\0\x74"s},
      {{Key::CtrlEnd, 0}, "\0\x75"s},   {{Key::Unknown, 0}, "\0\0"s},
  };
  for (const PollCase& c : cases) terminal.press(c.key.key, c.key.code);
  for (const PollCase& c : cases) {
    EXPECT_EQ(console.pollKey(), c.bytes) << "key " << static_cast<int>(c.key.key) << " code " << int(c.key.code);
  }
  EXPECT_EQ(console.pollKey(), "");
  EXPECT_EQ(terminal.lastCursor(), CursorShape::Hidden);
}

TEST_F(ConsoleTest, PollKeyEndsOnBreakAndEndOfInput) {
  terminal.press(Key::Break).pressAfterDiscard(Key::Character, 'k');
  EXPECT_EQ(exitStatusOf([&] { console.pollKey(); }), 0);
  EXPECT_EQ(terminal.discards(), 1);

  VirtualTerminal other;
  Console second{other};
  other.press(Key::EndOfInput);
  EXPECT_EQ(exitStatusOf([&] { second.pollKey(); }), 0);
}

// A keyboard on which nothing is waiting until a blocking read: waitForKey
// must block once and keep the key that read returned.
class BlockingKeyboard : public Terminal {
 public:
  void present(const Screen&, CursorShape) override { ++presents; }
  std::optional<KeyEvent> readKey(bool wait) override {
    // A second blocking read means the first key was lost: the input then
    // ends, so the test fails rather than hangs.
    if (blockingReads > 1) return KeyEvent{Key::EndOfInput, 0};
    if (!wait) return std::nullopt;
    if (++blockingReads > 1) return KeyEvent{Key::EndOfInput, 0};
    return KeyEvent{Key::Down, 0};
  }
  void bell() override {}
  bool takeBreak() override { return false; }
  void discardTypedKeys() override {}

  int presents = 0;
  int blockingReads = 0;
};

TEST(ConsoleWaitForKey, KeepsTheKeyOfTheBlockingRead) {
  BlockingKeyboard keyboard;
  Console console{keyboard};
  using namespace std::string_literals;
  EXPECT_EQ(console.waitForKey(), "\0\x50"s);
  EXPECT_EQ(keyboard.blockingReads, 1);
  EXPECT_GE(keyboard.presents, 1);
}

TEST_F(ConsoleTest, WaitForKeyTakesAWaitingKey) {
  terminal.type("q");
  EXPECT_EQ(console.waitForKey(), "q");
  EXPECT_EQ(terminal.keysLeft(), 0u);
}

}  // namespace
}  // namespace hiscat
