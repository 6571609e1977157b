/*
 * Drives a Screen directly and checks cell contents, colours and cursor, with no terminal or
 * renderer involved. Most tests place the cursor, write, then read rows back through screenRow or
 * trimmed and the position through expectCursor. Two rules recur: a write ending in column 80
 * leaves the cursor at column 81 of the same row until something else moves it, and only rows 1 to
 * 24 scroll while row 25 stays put. The scrolling and clearing tests start from labelledScreen,
 * whose row letters reveal which row went where.
 */
#include "term/screen.hpp"

#include <gtest/gtest.h>

#include <string>

#include "base/failure.hpp"
#include "support/virtual_terminal.hpp"

namespace hiscat {
namespace {

using testing::screenRow;

// Cells never written read as blanks here, so "" can mean an untouched row or one filled with
// blanks. Where the difference matters, the tests look at the cell's known flag.
std::string trimmed(const Screen& screen, int row) {
  std::string text = screenRow(screen, row);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// A screen whose rows 1..25 each start with their own letter, so every move shows.
Screen labelledScreen() {
  // Row 1 gets A, row 24 X and row 25 Y. Each label ends at column 5, far from the edge, so
  // building the screen scrolls nothing and scrollCount starts at 0.
  Screen screen;
  for (int row = 1; row <= Screen::Rows; ++row) {
    screen.moveTo(row, 1);
    screen.writeChars(std::string(1, static_cast<char>('A' + row - 1)) + "-row");
  }
  return screen;
}

void expectCursor(const Screen& screen, int row, int column) {
  EXPECT_EQ(screen.cursorRow(), row);
  EXPECT_EQ(screen.cursorColumn(), column);
}

TEST(ScreenWriting, ItemThatFillsTheRowLeavesCursorPastTheEdge) {
  Screen screen;
  screen.moveTo(4, 60);
  // Seven characters from column 60 end at column 66, so the next item starts at 67.
  screen.writeText("x-min =");
  expectCursor(screen, 4, 67);
  screen.writeText("-1.234568E+07 ");  // 14 characters: exactly columns 67 to 80
  expectCursor(screen, 4, 81);
  EXPECT_EQ(screenRow(screen, 4).substr(59), "x-min =-1.234568E+07 ");
  // The line end uses up the pending wrap: from (4, 81) it goes to row 5, not row 6.
  screen.writeLine("");
  expectCursor(screen, 5, 1);
  EXPECT_FALSE(screen.cell(5, 1).known);  // no empty row was written
}

TEST(ScreenWriting, ItemThatDoesNotFitStartsTheNextRow) {
  Screen screen;
  // Ten characters from column 75 would need column 84, so the whole item moves to row 8 and row 7
  // gets none of it.
  screen.moveTo(7, 75);
  screen.writeText("0123456789");
  EXPECT_EQ(trimmed(screen, 7), "");
  EXPECT_EQ(trimmed(screen, 8), "0123456789");
  expectCursor(screen, 8, 11);

  screen.moveTo(10, 75);
  screen.writeText("123456");  // 6 = columns 75 to 80
  EXPECT_EQ(trimmed(screen, 10), std::string(74, ' ') + "123456");
  expectCursor(screen, 10, 81);
}

TEST(ScreenWriting, LongItemFromColumnOneWraps) {
  Screen screen;
  screen.moveTo(3, 1);
  std::string text;
  for (int i = 0; i < 100; ++i) text += static_cast<char>('0' + i % 10);
  // At column 1 a fresh row would give no more room, so the item is split: 80 characters on row 3,
  // 20 on row 4.
  screen.writeText(text);
  EXPECT_EQ(screenRow(screen, 3), text.substr(0, 80));
  EXPECT_EQ(trimmed(screen, 4), text.substr(80));
  expectCursor(screen, 4, 21);
}

TEST(ScreenWriting, ItemAfterAFullRowGoesOneRowDown) {
  Screen screen;
  screen.moveTo(2, 1);
  screen.writeText(std::string(80, 'x'));
  expectCursor(screen, 2, 81);
  screen.writeText("ab");
  EXPECT_EQ(trimmed(screen, 3), "ab");
  expectCursor(screen, 3, 3);

  // The empty item does nothing, not even at column 81.
  screen.moveTo(5, 1);
  screen.writeText(std::string(80, 'y'));
  screen.writeText("");
  expectCursor(screen, 5, 81);
  screen.writeChar('z');  // a character past the edge starts the next row
  EXPECT_EQ(trimmed(screen, 6), "z");
}

TEST(ScreenWriting, WriteCharsSkipsTheFitTest) {
  Screen screen;
  screen.moveTo(9, 78);
  // writeText would have moved all four characters to row 10; writeChars fills columns 78 to 80
  // first and wraps only the "d".
  screen.writeChars("abcd");
  EXPECT_EQ(screenRow(screen, 9).substr(77), "abc");
  EXPECT_EQ(trimmed(screen, 10), "d");
  expectCursor(screen, 10, 2);
}

TEST(ScreenWriting, MoveToEndsThePastTheEdgeState) {
  Screen screen;
  screen.moveTo(2, 1);
  screen.writeText(std::string(80, 'x'));
  // Same row, but no longer past the edge: were the state kept, the "!" would land on row 3.
  screen.moveTo(2, 80);
  screen.writeChar('!');
  EXPECT_EQ(screenRow(screen, 2).back(), '!');
  expectCursor(screen, 2, 81);
}

TEST(ScreenWriting, WriteLineEmptyMovesToTheNextRowStart) {
  Screen screen;
  screen.moveTo(12, 40);
  screen.writeLine("");
  expectCursor(screen, 13, 1);
}

TEST(ScreenScrolling, LineEndOnRow24ScrollsTheWindowOnly) {
  Screen screen = labelledScreen();
  screen.setColors(14, 1);
  screen.moveTo(24, 10);
  // The text lands on row 24 before the scroll, so it is found on row 23 afterwards, and row 1's A
  // is gone.
  screen.writeLine("end");
  expectCursor(screen, 24, 1);
  EXPECT_EQ(screen.scrollCount(), 1u);
  EXPECT_EQ(trimmed(screen, 1), "B-row");
  EXPECT_EQ(trimmed(screen, 22), "W-row");
  EXPECT_EQ(trimmed(screen, 23), "X-row    end");
  EXPECT_EQ(trimmed(screen, 24), "");
  EXPECT_EQ(trimmed(screen, 25), "Y-row");
  // The new row takes the colours in force.
  EXPECT_EQ(screen.cell(24, 1).foreground, 14);
  EXPECT_EQ(screen.cell(24, 80).background, 1);
  // The scroll carries cells with their own colours: the X was written in 7, before setColors.
  EXPECT_EQ(screen.cell(23, 1).foreground, 7);
}

TEST(ScreenScrolling, WriteLineOnRow25WritesThereThenScrolls) {
  Screen screen = labelledScreen();
  screen.moveTo(25, 1);
  screen.writeLine("q");
  EXPECT_EQ(trimmed(screen, 25), "q-row");
  EXPECT_EQ(trimmed(screen, 23), "X-row");
  EXPECT_EQ(trimmed(screen, 24), "");
  expectCursor(screen, 24, 1);
}

TEST(ScreenScrolling, TextRunningPastRow25ContinuesOnRow24) {
  Screen screen = labelledScreen();
  screen.moveTo(25, 79);
  // There is no row 26, so the "c" scrolls the window and lands on the fresh row 24.
  screen.writeChars("abc");
  EXPECT_EQ(screenRow(screen, 25).substr(78), "ab");
  EXPECT_EQ(trimmed(screen, 24), "c");
  EXPECT_EQ(trimmed(screen, 23), "X-row");
  expectCursor(screen, 24, 2);
}

TEST(ScreenScrolling, WrapOnRow24ScrollsOnce) {
  Screen screen = labelledScreen();
  screen.moveTo(24, 1);
  // The 81st character causes the scroll: the 80 before it move up to row 23 and the last 5 start
  // the new row 24.
  screen.writeText(std::string(85, 'w'));
  EXPECT_EQ(screen.scrollCount(), 1u);
  EXPECT_EQ(screenRow(screen, 23), std::string(80, 'w'));
  EXPECT_EQ(trimmed(screen, 24), "wwwww");
  EXPECT_EQ(trimmed(screen, 25), "Y-row");
}

TEST(ScreenClearing, ClearsRows1To24InCurrentColours) {
  Screen screen = labelledScreen();
  screen.setColors(2, 4);
  screen.moveTo(10, 10);
  screen.clearScreen();
  expectCursor(screen, 1, 1);
  for (int row = 1; row <= 24; ++row) EXPECT_EQ(trimmed(screen, row), "") << "row " << row;
  // Written blanks, not unknown cells, which the trimmed checks above could not tell apart.
  EXPECT_EQ(screen.cell(24, 80), (Cell{' ', 2, 4, true}));
  EXPECT_EQ(trimmed(screen, 25), "Y-row");
  EXPECT_EQ(screen.cell(25, 80).known, false);
}

TEST(ScreenColours, CharactersTakeTheColoursInForce) {
  Screen screen;
  screen.moveTo(1, 1);
  // The highest values accepted, which the cell keeps whole; the later setColors does not recolour
  // it.
  screen.setColors(31, 15);
  screen.writeText("a");
  screen.setColors(0, 0);
  screen.writeText("b");
  EXPECT_EQ(screen.cell(1, 1), (Cell{'a', 31, 15, true}));
  EXPECT_EQ(screen.cell(1, 2), (Cell{'b', 0, 0, true}));
}

struct BadPlace {
  int row;
  int column;
};

TEST(ScreenFailures, MoveToOutsideTheScreenFailsAndKeepsTheCursor) {
  for (const BadPlace place :
       {BadPlace{0, 5}, BadPlace{26, 1}, BadPlace{1, 81}, BadPlace{1, 0}, BadPlace{-1, -1}, BadPlace{32767, 1}}) {
    Screen screen;
    screen.moveTo(3, 1);
    // Starting at column 81 shows that a refused move keeps even the pending wrap.
    screen.writeText(std::string(80, 'x'));  // cursor past the edge: 3, 81
    try {
      screen.moveTo(place.row, place.column);
      // Reached only if nothing was thrown; it records the failure and lets the loop go on to the
      // next place.
      ADD_FAILURE() << "moveTo(" << place.row << ", " << place.column << ") did not fail";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.number(), FailureNumber::IllegalFunctionCall);
      EXPECT_STREQ(failure.what(), "Illegal function call");
    }
    expectCursor(screen, 3, 81);
  }
  Screen screen;
  screen.moveTo(25, 80);
  expectCursor(screen, 25, 80);
}

TEST(ScreenFailures, SetColorsOutOfRangeFailsAndKeepsTheColours) {
  // Each pair has one value out of range and one valid, so a call that stored the valid half
  // before failing would show: {7, 16} would leave foreground 7 instead of 3.
  for (const auto& [foreground, background] :
       {std::pair{32, 0}, std::pair{-1, 0}, std::pair{7, 16}, std::pair{7, -1}}) {
    Screen screen;
    screen.setColors(3, 5);
    try {
      screen.setColors(foreground, background);
      ADD_FAILURE() << "setColors(" << foreground << ", " << background << ") did not fail";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.number(), FailureNumber::IllegalFunctionCall);
    }
    EXPECT_EQ(screen.foreground(), 3);
    EXPECT_EQ(screen.background(), 5);
  }
  Screen screen;
  screen.setColors(31, 15);
  EXPECT_EQ(screen.foreground(), 31);
  EXPECT_EQ(screen.background(), 15);
}

}  // namespace
}  // namespace hiscat
