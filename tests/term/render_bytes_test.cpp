// The renderer's bytes on the wire: frames that change only the cursor send
// only the cursor, frames carry on from what the last one left and still
// draw the right picture, the usual edits cost what they should, and the
// counter of the least bytes counts what it says.
#include <gtest/gtest.h>
#include <vterm.h>

#include <memory>
#include <random>
#include <string>

#include "support/least_bytes.hpp"
#include "term/cp437.hpp"
#include "term/render.hpp"
#include "vterm_emulator.hpp"

namespace hiscat {
namespace {

Screen promptScreen() {
  Screen screen;
  screen.clearScreen();
  screen.moveTo(6, 17);
  screen.writeText("\xc9\xcd\xcd\xcd\xbb");
  screen.moveTo(16, 29);
  screen.writeText("? abc");
  return screen;
}

TEST(RenderBytes, AFrameThatChangesOnlyTheCursorSendsOnlyTheCursor) {
  struct Case {
    const char* name;
    int row, column;  // the new cursor
    CursorShape from, to;
    std::string_view bytes;
  };
  const Case cases[] = {
      {"nothing", 16, 34, CursorShape::Underline, CursorShape::Underline, ""},
      {"one left", 16, 33, CursorShape::Underline, CursorShape::Underline, "\x1b[D"},
      {"five left", 16, 29, CursorShape::Underline, CursorShape::Underline, "\x1b[5D"},
      {"one right", 16, 35, CursorShape::Underline, CursorShape::Underline, "\x1b[C"},
      {"another row", 3, 4, CursorShape::Underline, CursorShape::Underline, "\x1b[3;4H"},
      {"insert mode", 16, 34, CursorShape::Underline, CursorShape::Block, "\x1b[1 q"},
      {"hidden", 16, 34, CursorShape::Underline, CursorShape::Hidden, "\x1b[?25l"},
      {"shown", 16, 34, CursorShape::Hidden, CursorShape::Block, "\x1b[1 q\x1b[?25h"},
  };
  for (const Case& c : cases) {
    Renderer renderer(GlyphMode::Utf8);
    Screen screen = promptScreen();
    renderer.frame(screen, c.from);
    screen.placeCursor(c.row, c.column);
    EXPECT_EQ(renderer.frame(screen, c.to), c.bytes) << c.name;
    EXPECT_EQ(renderer.frame(screen, c.to), "") << c.name << ", again";
  }
}

// Past the right edge of a full row the cursor shows at the start of the
// next one; a frame whose cursor stays there sends nothing.
TEST(RenderBytes, TheCursorPastTheEdgeIsTheStartOfTheNextRow) {
  Renderer renderer(GlyphMode::Utf8);
  Screen screen = promptScreen();
  screen.moveTo(4, 80);
  screen.writeChars("x");
  ASSERT_EQ(screen.cursorColumn(), 81);
  renderer.frame(screen, CursorShape::Underline);
  Screen same = screen;
  same.placeCursor(5, 1);
  EXPECT_EQ(renderer.frame(same, CursorShape::Underline), "");
}

// Plays frames into a terminal emulator as wide as the screen model, after
// filling it with a letter that no frame writes. A frame that scrolled it
// would show as row 1 moved up and out.
class Emulator : public VtermEmulator {
 public:
  Emulator() : VtermEmulator(Screen::Rows, Screen::Columns) {
    for (int row = 1; row <= Screen::Rows; ++row) {
      // Row 25 stops short of column 80, where a further letter would scroll.
      play("\x1b[" + std::to_string(row) + ";1H" + std::string(Screen::Columns - (row == Screen::Rows), '#'));
    }
  }
};

char32_t expectedGlyph(std::uint8_t code, GlyphMode mode) {
  if (mode == GlyphMode::DecGraphics) {
    if (auto graphic = decGraphicsChar(code)) {
      // libvterm's DEC special graphics for the characters the renderer uses.
      switch (*graphic) {
        case 'a': return U'\u2592';
        case 'q': return U'\u2500';
        case 'x': return U'\u2502';
        case 'l': return U'\u250c';
        case 'k': return U'\u2510';
        case 'm': return U'\u2514';
        case 'j': return U'\u2518';
        default: return U'?';
      }
    }
    if (code == 0 || code == 255) return U' ';
    return code >= 32 && code < 127 ? code : U'?';
  }
  const std::string_view utf8 = cp437ToUtf8(code);
  const auto b = [&utf8](std::size_t i) { return static_cast<unsigned char>(utf8[i]); };
  if (utf8.size() == 1) return b(0);
  if (utf8.size() == 2) return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
  return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
}

// Screens changed a little at a time, as the program changes them, drawn
// frame after frame: the emulator always shows the model, and the bytes stay
// near the least the changes need.
TEST(RenderBytes, ShortMovesAndRefilledGapsDrawTheModel) {
  const std::uint8_t codes[] = {' ', ' ', ' ', 'O', 'a', '1', 177, 205, 186, 201};
  for (const GlyphMode mode : {GlyphMode::Utf8, GlyphMode::DecGraphics}) {
    std::mt19937 random(7);
    Emulator emulator;
    Renderer renderer(mode);
    LeastBytes least(mode);
    std::size_t sent = 0;
    Screen screen;
    screen.clearScreen();
    for (int frame = 0; frame < 200; ++frame) {
      const int edits = 1 + static_cast<int>(random() % 12);
      for (int e = 0; e < edits; ++e) {
        const int row = 1 + static_cast<int>(random() % 24);
        const int column = 1 + static_cast<int>(random() % 80);
        const int length = 1 + static_cast<int>(random() % 5);
        screen.moveTo(row, column);
        for (int i = 0; i < length && column + i <= 80; ++i) {
          screen.writeChar(codes[random() % std::size(codes)]);
        }
      }
      screen.placeCursor(1 + static_cast<int>(random() % 24), 1 + static_cast<int>(random() % 80));
      const CursorShape cursor = frame % 3 == 0 ? CursorShape::Hidden : CursorShape::Underline;
      const std::string bytes = renderer.frame(screen, cursor);
      sent += bytes.size();
      least.frame(screen, cursor);
      emulator.play(bytes);
      for (int row = 1; row <= 24; ++row) {
        for (int column = 1; column <= 80; ++column) {
          ASSERT_EQ(emulator.glyph(row, column), expectedGlyph(screen.cell(row, column).code, mode))
              << "frame " << frame << ", row " << row << ", column " << column;
        }
      }
      ASSERT_EQ(emulator.cursor(), std::make_pair(screen.cursorRow(), screen.cursorColumn())) << "frame " << frame;
    }
    // A loose bound, for a renderer gone wasteful (hiding the cursor while
    // a frame moves it costs 12 bytes the counter does not count).
    EXPECT_LT(sent, least.total() * 2) << "sent " << sent << ", least " << least.total();
  }
}

// Where a terminal shows the model's cursor: past the end of a full row, at
// the start of the next one.
std::pair<int, int> shownCursor(const Screen& screen) {
  if (screen.cursorColumn() <= Screen::Columns) return {screen.cursorRow(), screen.cursorColumn()};
  if (screen.cursorRow() < Screen::Rows) return {screen.cursorRow() + 1, 1};
  return {screen.cursorRow(), Screen::Columns};
}

void expectEmulatorShows(const Emulator& emulator, const Screen& screen, CursorShape cursor, GlyphMode mode,
                         const std::string& what) {
  for (int row = 1; row <= Screen::Rows; ++row) {
    for (int column = 1; column <= Screen::Columns; ++column) {
      const Cell& cell = screen.cell(row, column);
      if (!cell.known) continue;
      const VTermScreenCell shown = emulator.cell(row, column);
      ASSERT_EQ(emulator.glyph(row, column), expectedGlyph(cell.code, mode))
          << what << ", row " << row << ", column " << column;
      // The model's colours are the terminal's own, whatever they are.
      ASSERT_TRUE(VTERM_COLOR_IS_DEFAULT_FG(&shown.fg) && VTERM_COLOR_IS_DEFAULT_BG(&shown.bg))
          << what << ", row " << row << ", column " << column;
      ASSERT_EQ(shown.attrs.blink != 0, cell.foreground >= 16) << what << ", row " << row << ", column " << column;
    }
  }
  ASSERT_EQ(emulator.cursor(), shownCursor(screen)) << what;
  ASSERT_EQ(emulator.cursorVisible(), cursor != CursorShape::Hidden) << what;
  if (cursor != CursorShape::Hidden) {
    ASSERT_EQ(emulator.cursorShape(),
              cursor == CursorShape::Block ? VTERM_PROP_CURSORSHAPE_BLOCK : VTERM_PROP_CURSORSHAPE_UNDERLINE)
        << what;
  }
}

// Frame after frame through one Renderer into one terminal, each frame
// carrying on from what the last left: typing, rows 1 to 25 up to the last
// cell, colours, the cursor past the end of a row, shapes and visibility,
// and now and then a repaint or a terminal whose picture is unknown. After every frame the
// terminal shows the model, its pen, and the cursor in its place and state.
TEST(RenderBytes, FramesThroughOneRendererCarryOnFromTheLast) {
  const std::uint8_t codes[] = {' ', 'O', 'a', '1', 177, 205, 186, 201, 0, 7, 127, 155, 255};
  const CursorShape shapes[] = {CursorShape::Hidden, CursorShape::Underline, CursorShape::Block};
  for (const GlyphMode mode : {GlyphMode::Utf8, GlyphMode::DecGraphics}) {
    std::mt19937 random(11);
    Emulator emulator;
    Renderer renderer(mode);
    Screen screen;
    screen.clearScreen();
    CursorShape cursor = CursorShape::Underline;
    for (int frame = 0; frame < 400; ++frame) {
      const unsigned kind = random() % 8;
      if (kind < 3) {
        // Typing at the cursor, now and then in another colour.
        if (random() % 4 == 0) screen.setColors(static_cast<int>(random() % 32), static_cast<int>(random() % 8));
        if (screen.cursorColumn() > Screen::Columns) screen.moveTo(1 + static_cast<int>(random() % 25), 70);
        const int length = 1 + static_cast<int>(random() % 3);
        for (int i = 0; i < length && screen.cursorColumn() <= Screen::Columns; ++i) {
          screen.writeChar(codes[random() % std::size(codes)]);
        }
      } else if (kind < 6) {
        const int edits = 1 + static_cast<int>(random() % 6);
        for (int e = 0; e < edits; ++e) {
          const int row = 1 + static_cast<int>(random() % 25);
          const int column = 1 + static_cast<int>(random() % 80);
          const int length = 1 + static_cast<int>(random() % 6);
          screen.setColors(static_cast<int>(random() % 32), static_cast<int>(random() % 8));
          screen.moveTo(row, column);
          for (int i = 0; i < length && column + i <= 80; ++i) screen.writeChar(codes[random() % std::size(codes)]);
        }
        if (random() % 2 == 0) {
          screen.placeCursor(1 + static_cast<int>(random() % 25), 1 + static_cast<int>(random() % 80));
        }
      } else if (kind == 6) {
        cursor = shapes[random() % 3];
        screen.placeCursor(1 + static_cast<int>(random() % 25), 1 + static_cast<int>(random() % 80));
      } else {
        // The terminal drawn over: a repaint, or a new renderer that knows nothing of it.
        // (G0 is left switched only where this program switches it itself.)
        emulator.play(mode == GlyphMode::DecGraphics ? "\x1b(0" : "");
        emulator.play("\x1b[0;31;42m\x1b[?25h\x1b[1 q\x1b[3;3Hgarbage");
        if (random() % 2 == 0) {
          emulator.play(renderer.repaint());
          ASSERT_NO_FATAL_FAILURE(
              expectEmulatorShows(emulator, screen, cursor, mode, "repaint " + std::to_string(frame)));
          continue;
        }
        renderer = Renderer(mode);
      }
      emulator.play(renderer.frame(screen, cursor));
      ASSERT_NO_FATAL_FAILURE(expectEmulatorShows(
          emulator, screen, cursor, mode,
          std::string(mode == GlyphMode::Utf8 ? "UTF-8" : "DEC") + " frame " + std::to_string(frame)));
    }
  }
}

// A prompt with "? abc" typed at (16, 29), the cursor after it.
Screen typedPrompt() {
  Screen screen = promptScreen();
  screen.placeCursor(16, 34);
  return screen;
}

// A menu of three items, the second highlighted, the cursor hidden.
Screen menuScreen(int highlighted) {
  Screen screen;
  screen.clearScreen();
  const char* items[] = {" 1  Histogram      ", " 2  Scatter plot   ", " 3  Quit           "};
  for (int item = 0; item < 3; ++item) {
    if (item + 1 == highlighted) screen.setColors(0, 7);
    screen.moveTo(10 + item, 30);
    screen.writeText(items[item]);
    screen.setColors(7, 0);
  }
  return screen;
}

// What the usual edits cost on the wire, once the terminal shows the screen
// before them.
TEST(RenderBytes, WhatTypicalEditsCost) {
  struct Case {
    const char* name;
    Screen before;
    CursorShape beforeCursor;
    Screen after;
    CursorShape afterCursor;
    std::string_view bytes;
  };
  Screen typed = typedPrompt();
  typed.moveTo(16, 34);
  typed.writeChar('d');
  // Insert mode with the cursor on "b": the rest of the line moves right,
  // and the cursor goes back to after the new character, hidden on the way.
  Screen insertBefore = typedPrompt();
  insertBefore.placeCursor(16, 32);
  Screen inserted = insertBefore;
  inserted.moveTo(16, 32);
  inserted.writeText("xbc");
  inserted.placeCursor(16, 33);
  // Backspace at the end: the last character blanked with the rest of the
  // row, the cursor one left.
  Screen erased = typedPrompt();
  erased.moveTo(16, 33);
  erased.writeChar(' ');
  erased.placeCursor(16, 33);
  // Two keys in one frame, Home and a character: the cursor moves, then
  // the character is written where the cursor ends, so nothing is hidden.
  Screen overtyped = typedPrompt();
  overtyped.moveTo(16, 31);
  overtyped.writeChar('X');
  overtyped.placeCursor(16, 32);
  Screen atEdge = typedPrompt();
  atEdge.placeCursor(16, 80);
  Screen pastEdge = atEdge;
  pastEdge.moveTo(16, 80);
  pastEdge.writeChar('e');
  const Case cases[] = {
      {"a typed character", typedPrompt(), CursorShape::Underline, typed, CursorShape::Underline, "d"},
      {"a typed character in insert mode", insertBefore, CursorShape::Block, inserted, CursorShape::Block,
       "\x1b[?25lxbc\x1b[2D\x1b[?25h"},
      {"Backspace", typedPrompt(), CursorShape::Underline, erased, CursorShape::Underline, "\x1b[D\x1b[48X"},
      {"Home and a character", typedPrompt(), CursorShape::Underline, overtyped, CursorShape::Underline, "\x1b[3DX"},
      {"a typed character in column 80", atEdge, CursorShape::Underline, pastEdge, CursorShape::Underline,
       "\x1b[?25le\x1b[17H\x1b[?25h"},
      // A highlight that moves changes only the model's colours, which the
      // terminal shows as its own: nothing to send.
      {"a menu redraw", menuScreen(1), CursorShape::Hidden, menuScreen(2), CursorShape::Hidden, ""},
  };
  for (const Case& c : cases) {
    Renderer renderer(GlyphMode::Utf8);
    Emulator emulator;
    emulator.play(renderer.frame(c.before, c.beforeCursor));
    const std::string bytes = renderer.frame(c.after, c.afterCursor);
    EXPECT_EQ(bytes, c.bytes) << c.name << ": " << bytes.size() << " bytes";
    emulator.play(bytes);
    expectEmulatorShows(emulator, c.after, c.afterCursor, GlyphMode::Utf8, c.name);
  }
}

TEST(LeastBytes, ShortestCursorMoves) {
  struct Case {
    int fromRow, fromColumn, row, column;
    std::size_t bytes;
  };
  const Case cases[] = {
      {0, 0, 5, 10, 7},                      // ESC [ 5 ; 1 0 H
      {0, 0, 1, 1, 3},                       // ESC [ H
      {0, 0, 12, 1, 5},                      // ESC [ 1 2 H
      {5, 3, 5, 10, 4},                      // ESC [ 7 C
      {5, 3, 5, 4, 3},                       // ESC [ C
      {5, 10, 5, 1, 1},                      // CR
      {5, 10, 5, 8, 2},                      // BS BS
      {5, 0, 6, 1, 2},                       // LF CR, the column unknown after column 80
      {5, 0, 5, 30, 5},                      // ESC [ 3 0 G
      {3, 7, 3, 7, 0},  {20, 40, 2, 40, 4},  // ESC [ 2 d
  };
  for (const Case& c : cases) {
    EXPECT_EQ(leastMoveBytes(c.fromRow, c.fromColumn, c.row, c.column), c.bytes)
        << c.fromRow << "," << c.fromColumn << " to " << c.row << "," << c.column;
  }
}

TEST(LeastBytes, AFullScreenAndThenOneCharacter) {
  LeastBytes least(GlyphMode::Utf8);
  Screen screen;
  screen.clearScreen();
  // Into (1,1), the default pen once (ESC [ 0 m), each row erased (ESC [ 8 0 X) and a line feed
  // to the next, the cursor hidden.
  EXPECT_EQ(least.frame(screen, CursorShape::Hidden), 3u + 4 + 24 * 5 + 23 + 6);
  EXPECT_EQ(least.frame(screen, CursorShape::Hidden), 0u);
  screen.moveTo(10, 10);
  screen.writeChar(205);                                        // three bytes in UTF-8
  EXPECT_EQ(least.frame(screen, CursorShape::Hidden), 8u + 3);  // ESC [ 1 0 ; 1 0 H, the glyph
  screen.placeCursor(10, 11);
  EXPECT_EQ(least.frame(screen, CursorShape::Underline), 5u + 6);  // already there: shape, shown
  EXPECT_EQ(least.cells(), 1921u);
}

}  // namespace
}  // namespace hiscat
