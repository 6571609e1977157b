#include "term/render.hpp"

#include <gtest/gtest.h>
#include <vterm.h>

#include <memory>
#include <string>

#include "term/cp437.hpp"
#include "vterm_emulator.hpp"

namespace hiscat {
namespace {

// A terminal emulator to play the bytes into, larger than the program's
// screen so that anything sent outside 80 x 25 would show.
class Emulator : public VtermEmulator {
 public:
  static constexpr int Rows = 30;
  static constexpr int Columns = 100;

  Emulator() : VtermEmulator(Rows, Columns) {}

  // Fills the whole emulator with one letter, so untouched cells show.
  void fill(char letter) {
    for (int row = 1; row <= Rows; ++row) {
      play("\x1b[" + std::to_string(row) + ";1H" + std::string(Columns, letter));
    }
    play("\x1b[1;1H");
  }
};

char32_t scalarOf(std::string_view utf8) {
  const auto b = [&utf8](std::size_t i) { return static_cast<unsigned char>(utf8[i]); };
  if (utf8.size() == 1) return b(0);
  if (utf8.size() == 2) return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
  return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
}

// Every known cell of the model shows its glyph; the rest of the emulator
// still shows the fill letter, or is blank once the screen has been cleared,
// which clears the whole window.
void expectShows(const Emulator& emulator, const Screen& screen, char filled) {
  const char fill = screen.clearCount() == 0 ? filled : ' ';
  for (int row = 1; row <= Emulator::Rows; ++row) {
    for (int column = 1; column <= Emulator::Columns; ++column) {
      const bool inside = row <= Screen::Rows && column <= Screen::Columns;
      if (inside && screen.cell(row, column).known) {
        const char32_t expected = scalarOf(cp437ToUtf8(screen.cell(row, column).code));
        ASSERT_EQ(emulator.glyph(row, column), expected) << "row " << row << ", column " << column;
      } else {
        ASSERT_EQ(emulator.glyph(row, column), static_cast<char32_t>(fill)) << "row " << row << ", column " << column;
      }
    }
  }
}

// How many control sequences ESC [ ... with this final byte the bytes hold.
int count(const std::string& bytes, char final) {
  int found = 0;
  for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
    if (bytes[i] != '\x1b' || bytes[i + 1] != '[') continue;
    std::size_t end = i + 2;
    while (end < bytes.size() && bytes[end] >= 0x20 && bytes[end] <= 0x3F) ++end;
    if (end < bytes.size() && bytes[end] == final) ++found;
  }
  return found;
}

constexpr char CursorMove = 'H';
constexpr char Colours = 'm';
constexpr char Erase = 'X';

// The first frame of a renderer: every known cell, assuming nothing.
std::string fullPaint(const Screen& screen, CursorShape cursor, GlyphMode mode) {
  return Renderer(mode).frame(screen, cursor);
}

TEST(Render, FullPaintShowsEveryKnownCellAndNothingElse) {
  Screen screen;
  screen.clearScreen();
  // Every code, wrapping over rows 1 to 4, and a row-25 cell in column 80.
  for (int code = 0; code < 256; ++code) screen.writeChar(static_cast<std::uint8_t>(code));
  screen.moveTo(25, 80);
  screen.writeChar('Z');
  screen.moveTo(10, 1);
  Emulator emulator;
  emulator.fill('#');
  // The clear blanked the whole window, beside and below the screen too; row
  // 25 is unknown except its last cell.
  emulator.play(fullPaint(screen, CursorShape::Hidden, GlyphMode::Utf8));
  expectShows(emulator, screen, '#');
  EXPECT_EQ(emulator.cursor(), std::make_pair(10, 1));

  // Never cleared, nothing outside the known cells is touched.
  Screen written;
  written.moveTo(3, 70);
  written.writeText("abc");
  Emulator untouched;
  untouched.fill('#');
  untouched.play(fullPaint(written, CursorShape::Underline, GlyphMode::Utf8));
  expectShows(untouched, written, '#');
}

// A 100 x 30 window: after the first clear every cell outside 80 x 25 is
// blank, in the default colours, and no later frame draws there.
TEST(Render, TheFirstClearBlanksTheWholeWindow) {
  Screen screen;
  screen.setColors(15, 1);
  screen.clearScreen();
  screen.writeText("on blue");
  Emulator emulator;
  emulator.fill('#');
  Renderer renderer(GlyphMode::Utf8);
  const std::string first = renderer.frame(screen, CursorShape::Hidden);
  EXPECT_TRUE(first.starts_with("\x1b[?25l\x1b[0m\x1b[2J")) << first;
  emulator.play(first);
  expectShows(emulator, screen, '#');
  for (const auto& [row, column] : {std::pair{26, 1}, std::pair{1, 81}}) {
    const VTermScreenCell outside = emulator.cell(row, column);
    EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_BG(&outside.bg)) << "row " << row << ", column " << column;
  }

  // Later frames, cleared again or not, send nothing outside the screen.
  for (int row = 1; row <= Emulator::Rows; ++row) emulator.play("\x1b[" + std::to_string(row) + ";81H#");
  screen.moveTo(24, 1);
  screen.writeText(std::string(80, 'z'));
  screen.moveTo(2, 1);
  screen.writeText("xy");
  const std::string edit = renderer.frame(screen, CursorShape::Hidden);
  EXPECT_EQ(edit.find("\x1b[2J"), std::string::npos);
  emulator.play(edit);
  for (int row = 1; row <= Emulator::Rows; ++row) EXPECT_EQ(emulator.glyph(row, 81), U'#') << "row " << row;
  screen.clearScreen();
  const std::string cleared = renderer.frame(screen, CursorShape::Hidden);
  EXPECT_EQ(cleared.find("\x1b[2J"), std::string::npos);
  emulator.play(cleared);
  for (int row = 1; row <= Emulator::Rows; ++row) EXPECT_EQ(emulator.glyph(row, 81), U'#') << "row " << row;
}

TEST(Render, NoControlByteIsSentAsACharacter) {
  Screen screen;
  screen.clearScreen();
  for (int code = 0; code < 32; ++code) screen.writeChar(static_cast<std::uint8_t>(code));
  screen.writeChar(127);
  for (const GlyphMode mode : {GlyphMode::Utf8, GlyphMode::DecGraphics}) {
    const std::string bytes = fullPaint(screen, CursorShape::Underline, mode);
    for (char c : bytes) {
      const auto b = static_cast<unsigned char>(c);
      if (b < 32 || b == 127) {
        EXPECT_EQ(b, 0x1b) << "byte " << int(b);
      }
    }
  }
}

// Through a Renderer the second frame carries on from the first: the pen in
// force is not set again, and the first changed cell is reached by a
// relative move from where the first frame left the cursor.
TEST(Render, DiffSendsOnlyChangedCells) {
  Screen before;
  before.clearScreen();
  before.moveTo(3, 5);
  before.writeText("hello world");  // the cursor ends at (3, 16)
  Screen after = before;
  after.moveTo(3, 11);
  after.writeText("there");  // "world" -> "there"
  after.moveTo(3, 5);
  after.writeText("h");  // unchanged cell written again
  after.moveTo(24, 80);
  after.writeChar(177);

  Emulator emulator;
  emulator.fill('#');
  Renderer renderer(GlyphMode::Utf8);
  emulator.play(renderer.frame(before, CursorShape::Hidden));
  const std::string diff = renderer.frame(after, CursorShape::Hidden);
  emulator.play(diff);
  expectShows(emulator, after, '#');
  EXPECT_EQ(emulator.cursor(), std::make_pair(25, 1));  // past the end of row 24
  EXPECT_EQ(diff,
            "\x1b[5D"
            "there"
            "\x1b[24;80H"
            "\u2592"
            "\x1b[25H");
}

// Rows of text: one move to each row (never relying on the wrap after
// column 80); the blank rest of each row is erased, not written.
TEST(Render, CursorMovesOnlyWhenTheNextCellIsNotAdjacent) {
  Screen screen;
  screen.clearScreen();
  for (int row = 1; row <= 24; ++row) {
    screen.moveTo(row, 1);
    screen.writeText(std::string(70, static_cast<char>('a' + row % 26)));
  }
  screen.moveTo(1, 1);
  const std::string bytes = fullPaint(screen, CursorShape::Hidden, GlyphMode::Utf8);
  EXPECT_EQ(count(bytes, CursorMove), 24 + 1);
  EXPECT_EQ(count(bytes, Erase), 24);
  EXPECT_EQ(count(bytes, Colours), 1);  // the default colours for the window's clear, and for every cell
}

// Whatever the model's colours, a cell is drawn in the terminal's default
// colours (the user's theme): no SGR colour parameter is ever sent, only
// the blink.
TEST(Render, EveryColourIsTheTerminalsDefault) {
  struct Case {
    int foreground, background;
    bool blink;
  };
  const Case cases[] = {
      {7, 0, false}, {1, 0, false},  {4, 0, false}, {3, 5, false}, {9, 0, false}, {15, 7, false},
      {8, 1, false}, {7, 12, false}, {20, 0, true}, {31, 2, true}, {23, 0, true},
  };
  for (const Case& c : cases) {
    Screen screen;
    screen.setColors(c.foreground, c.background);
    screen.clearScreen();
    screen.writeText("ab");
    const std::string bytes = fullPaint(screen, CursorShape::Hidden, GlyphMode::Utf8);
    EXPECT_EQ(count(bytes, Colours), c.blink ? 2 : 1) << c.foreground << " on " << c.background;
    EXPECT_NE(bytes.find(c.blink ? "\x1b[0;5mab" : "\x1b[0m\x1b[2J"), std::string::npos);
    Emulator emulator;
    emulator.play("\x1b[31;42m");  // a pen left by whatever ran before
    emulator.play(bytes);
    for (const auto& [row, column] : {std::pair{1, 1}, std::pair{12, 40}}) {
      const VTermScreenCell cell = emulator.cell(row, column);
      EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_FG(&cell.fg)) << c.foreground << " on " << c.background;
      EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_BG(&cell.bg)) << c.foreground << " on " << c.background;
      EXPECT_EQ(cell.attrs.blink, c.blink ? 1u : 0u);
    }
  }
}

// Cells that differ in the model's colours alone look alike on the
// terminal and are not sent again; the blink is.
TEST(Render, OnlyTheBlinkChangesThePen) {
  Screen screen;
  screen.clearScreen();
  screen.moveTo(5, 1);
  screen.setColors(14, 1);
  screen.writeText("ab");
  screen.setColors(7, 0);
  screen.writeText("cd");
  const std::string bytes = fullPaint(screen, CursorShape::Hidden, GlyphMode::Utf8);
  EXPECT_EQ(count(bytes, Colours), 1);
  EXPECT_NE(bytes.find("abcd"), std::string::npos);

  Renderer renderer(GlyphMode::Utf8);
  renderer.frame(screen, CursorShape::Hidden);
  Screen recoloured = screen;
  recoloured.setColors(2, 4);
  recoloured.moveTo(5, 1);
  recoloured.writeText("ab");
  recoloured.moveTo(5, 5);
  EXPECT_EQ(renderer.frame(recoloured, CursorShape::Hidden), "");
  Screen blinking = recoloured;
  blinking.setColors(23, 0);
  blinking.moveTo(5, 1);
  blinking.writeText("ab");
  blinking.moveTo(5, 5);
  EXPECT_EQ(renderer.frame(blinking, CursorShape::Hidden), "\x1b[5H\x1b[0;5mab\x1b[2C");
}

TEST(Render, CursorShapesAndVisibility) {
  Screen screen;
  screen.clearScreen();
  screen.moveTo(7, 9);
  struct Case {
    CursorShape shape;
    std::string_view ending;
    bool visible;
    int vtermShape;
  };
  const Case cases[] = {
      {CursorShape::Hidden, "\x1b[7;9H", false, 0},
      {CursorShape::Underline, "\x1b[7;9H\x1b[3 q\x1b[?25h", true, VTERM_PROP_CURSORSHAPE_UNDERLINE},
      {CursorShape::Block, "\x1b[7;9H\x1b[1 q\x1b[?25h", true, VTERM_PROP_CURSORSHAPE_BLOCK},
  };
  for (const Case& c : cases) {
    const std::string bytes = fullPaint(screen, c.shape, GlyphMode::Utf8);
    EXPECT_TRUE(bytes.starts_with("\x1b[?25l"));
    EXPECT_TRUE(bytes.ends_with(c.ending));
    Emulator emulator;
    emulator.play(bytes);
    EXPECT_EQ(emulator.cursor(), std::make_pair(7, 9));
    EXPECT_EQ(emulator.cursorVisible(), c.visible);
    if (c.visible) {
      EXPECT_EQ(emulator.cursorShape(), c.vtermShape);
    }
  }
}

TEST(Render, CursorPastTheRightEdgeIsShownWhereTheNextCharacterGoes) {
  Screen screen;
  screen.clearScreen();
  screen.moveTo(4, 78);
  screen.writeText("abc");
  ASSERT_EQ(screen.cursorColumn(), 81);
  Emulator emulator;
  emulator.play(fullPaint(screen, CursorShape::Underline, GlyphMode::Utf8));
  EXPECT_EQ(emulator.cursor(), std::make_pair(5, 1));
  EXPECT_EQ(emulator.glyph(4, 80), U'c');
  EXPECT_EQ(emulator.glyph(5, 1), U' ');  // nothing wrapped

  // On the last row there is no next row to show it on.
  screen.moveTo(25, 79);
  screen.writeChars("yz");
  ASSERT_EQ(screen.cursorColumn(), 81);
  Emulator last;
  last.play(fullPaint(screen, CursorShape::Underline, GlyphMode::Utf8));
  EXPECT_EQ(last.cursor(), std::make_pair(25, 80));
}

TEST(Render, DecGraphicsFallback) {
  Screen screen;
  screen.clearScreen();
  screen.moveTo(2, 1);
  screen.writeText(
      "\xc9\xcd\xbb\xb1"
      "A\x82\xc4z\x01");  // ╔═╗▒Aé─z☺
  const std::string bytes = fullPaint(screen, CursorShape::Hidden, GlyphMode::DecGraphics);
  for (char c : bytes) EXPECT_LT(static_cast<unsigned char>(c), 128u);
  EXPECT_NE(bytes.find("\x1b(0lqka\x1b(BA?\x1b(0q\x1b(Bz?"), std::string::npos);
  EXPECT_TRUE(bytes.ends_with("\x1b[2;10H"));  // back to ASCII before the cursor
  Emulator emulator;
  emulator.play(bytes);
  const std::u32string expected = U"┌─┐▒A?─z?";
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(emulator.glyph(2, static_cast<int>(i) + 1), expected[i]) << "column " << i + 1;
  }
}

TEST(Render, DecGraphicsCoversTheBoxRuleAndShadeCodes) {
  for (int code = 0; code < 256; ++code) {
    const bool drawn = code >= 176 && code <= 218;
    EXPECT_EQ(decGraphicsChar(static_cast<std::uint8_t>(code)).has_value(), drawn) << "code " << code;
  }
  EXPECT_EQ(decGraphicsChar(186), 'x');  // ║
  EXPECT_EQ(decGraphicsChar(187), 'k');  // ╗
  EXPECT_EQ(decGraphicsChar(188), 'j');  // ╝
  EXPECT_EQ(decGraphicsChar(200), 'm');  // ╚
  EXPECT_EQ(decGraphicsChar(201), 'l');  // ╔
  EXPECT_EQ(decGraphicsChar(205), 'q');  // ═
  EXPECT_EQ(decGraphicsChar(196), 'q');  // ─
  EXPECT_EQ(decGraphicsChar(177), 'a');  // ▒
}

// The first frame is the full paint; after it a frame sends only what
// changed, from the cursor's place, pen and shape the last frame left.
TEST(Renderer, SendsNothingWhenTheTerminalIsUpToDate) {
  Renderer renderer(GlyphMode::Utf8);
  Screen screen;
  screen.clearScreen();
  screen.writeText("abc");
  EXPECT_NE(renderer.frame(screen, CursorShape::Hidden), "");
  EXPECT_EQ(renderer.frame(screen, CursorShape::Hidden), "");
  // The cursor alone changing is a frame too.
  EXPECT_EQ(renderer.frame(screen, CursorShape::Underline), "\x1b[3 q\x1b[?25h");
  screen.moveTo(9, 9);
  EXPECT_EQ(renderer.frame(screen, CursorShape::Underline), "\x1b[9;9H");

  Screen changed = screen;
  changed.writeText("x");
  EXPECT_EQ(renderer.frame(changed, CursorShape::Underline), "x");
  changed.setColors(23, 0);
  changed.writeText("y");
  EXPECT_EQ(renderer.frame(changed, CursorShape::Underline), "\x1b[0;5my");
  changed.writeText("z");
  EXPECT_EQ(renderer.frame(changed, CursorShape::Underline), "z");  // the pen is still in force
  EXPECT_EQ(renderer.frame(changed, CursorShape::Hidden), "\x1b[?25l");
  changed.writeText("w");
  EXPECT_EQ(renderer.frame(changed, CursorShape::Underline), "w\x1b[?25h");  // the shape is known
}

TEST(Renderer, RepaintSendsEveryKnownCellAgain) {
  Renderer renderer(GlyphMode::Utf8);
  EXPECT_EQ(renderer.repaint(), "");
  Screen screen;
  screen.clearScreen();
  screen.writeText("abc");
  screen.moveTo(20, 7);
  screen.writeText("def");
  const std::string full = renderer.frame(screen, CursorShape::Block);
  const std::string repaint = renderer.repaint();
  // The same picture, the window cleared first, every row reached by its
  // absolute position: no ESC [ B that a smaller window would stop short.
  EXPECT_TRUE(repaint.starts_with("\x1b[?25l\x1b[0m\x1b[2J")) << repaint;
  EXPECT_EQ(count(repaint, 'A') + count(repaint, 'B'), 0) << repaint;
  EXPECT_EQ(count(repaint, CursorMove), 24 + 1);
  Emulator fromFull;
  fromFull.fill('#');
  fromFull.play(full);
  Emulator fromRepaint;
  fromRepaint.fill('#');
  fromRepaint.play(repaint);
  expectShows(fromFull, screen, '#');
  expectShows(fromRepaint, screen, '#');
  EXPECT_EQ(fromRepaint.cursor(), fromFull.cursor());
  EXPECT_EQ(renderer.frame(screen, CursorShape::Block), "");
}

// A window made smaller pushes rows off its top and cuts moves short; grown
// back, it brings those rows back above, moving down what the small window
// showed. The repaints after each resize leave exactly the screen, the rest
// of row 25 (never written) blank.
TEST(Renderer, ARepaintAfterAResizeToSixtyByTwentyAndBackLeavesNothingBehind) {
  Screen screen;
  screen.clearScreen();
  for (int row = 1; row <= 24; ++row) {
    screen.moveTo(row, 1);
    screen.writeText("row " + std::to_string(row) + std::string(static_cast<std::size_t>(row), '*'));
  }
  screen.moveTo(25, 1);
  screen.writeText("bottom");
  screen.moveTo(22, 30);
  VtermEmulator emulator(Screen::Rows, Screen::Columns);
  emulator.play("\x1b[25H$ hiscat data.txt");  // the shell's line the program started from
  Renderer renderer(GlyphMode::Utf8);
  emulator.play(renderer.frame(screen, CursorShape::Underline));
  emulator.resize(20, 60);
  emulator.play(renderer.repaint());
  emulator.resize(Screen::Rows, Screen::Columns);
  emulator.play(renderer.repaint());
  for (int row = 1; row <= Screen::Rows; ++row) {
    for (int column = 1; column <= Screen::Columns; ++column) {
      const char32_t expected =
          screen.cell(row, column).known ? static_cast<char32_t>(screen.cell(row, column).code) : U' ';
      ASSERT_EQ(emulator.glyph(row, column), expected) << "row " << row << ", column " << column;
    }
  }
  EXPECT_EQ(emulator.cursor(), std::make_pair(22, 30));
}

// The scroll of the text window sent as cell changes leaves row 25 and
// everything outside 80 x 25 alone.
TEST(Render, ScrolledWindowLeavesRow25Alone) {
  Screen screen;
  screen.clearScreen();
  for (int row = 1; row <= 24; ++row) {
    screen.moveTo(row, 1);
    screen.writeText("row " + std::to_string(row));
  }
  screen.moveTo(25, 1);
  screen.writeText("bottom");
  Emulator emulator;
  emulator.fill('#');
  Renderer renderer(GlyphMode::Utf8);
  emulator.play(renderer.frame(screen, CursorShape::Hidden));
  Screen scrolled = screen;
  scrolled.moveTo(24, 1);
  scrolled.writeLine("");
  scrolled.writeLine("");
  emulator.play(renderer.frame(scrolled, CursorShape::Hidden));
  expectShows(emulator, scrolled, '#');
  EXPECT_EQ(emulator.glyph(1, 5), U'3');
  EXPECT_EQ(emulator.glyph(25, 1), U'b');
}

}  // namespace
}  // namespace hiscat

namespace hiscat {
namespace {

// Below the picture for whoever writes next: a line feed from the lowest
// row drawn, which scrolls the window when that row is its last; the top
// of an empty screen; nothing before the first frame.
TEST(Renderer, StepBelowTheLowestRowDrawn) {
  Renderer renderer(GlyphMode::Utf8);
  EXPECT_EQ(renderer.stepBelow(), "");
  Screen screen;
  screen.clearScreen();
  renderer.frame(screen, CursorShape::Hidden);
  EXPECT_EQ(renderer.stepBelow(), "\x1b[H");
  screen.moveTo(20, 5);
  screen.writeText("x");
  screen.moveTo(3, 1);
  screen.writeText("  ");  // blanks draw nothing
  const std::string frame = renderer.frame(screen, CursorShape::Underline);
  EXPECT_NE(frame, "");
  EXPECT_EQ(renderer.stepBelow(), "\x1b[20H\n");
  EXPECT_EQ(lastDrawnRow(screen), 20);
  screen.moveTo(25, 80);
  screen.writeChar('z');
  renderer.frame(screen, CursorShape::Hidden);
  EXPECT_EQ(renderer.stepBelow(), "\x1b[25H\n");
}

}  // namespace
}  // namespace hiscat
