// The renderer's bytes on the wire: frames that change only the cursor send
// only the cursor, short moves and refilled gaps still draw the right
// picture, and the counter of the least bytes counts what it says.
#include <gtest/gtest.h>
#include <vterm.h>

#include <memory>
#include <random>
#include <string>

#include "console/cp437.hpp"
#include "console/render.hpp"
#include "console/render_cost.hpp"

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
// filling it with a letter that no frame writes.
class Emulator {
 public:
  Emulator() : vt_(vterm_new(Screen::Rows, Screen::Columns), vterm_free) {
    vterm_set_utf8(vt_.get(), 1);
    screen_ = vterm_obtain_screen(vt_.get());
    vterm_screen_reset(screen_, 1);
    for (int row = 1; row <= Screen::Rows; ++row) {
      play("\x1b[" + std::to_string(row) + ";1H" + std::string(Screen::Columns, '#'));
    }
  }
  void play(std::string_view bytes) { vterm_input_write(vt_.get(), bytes.data(), bytes.size()); }
  char32_t glyph(int row, int column) const {
    VTermScreenCell c{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &c);
    return c.chars[0] == 0 ? U' ' : c.chars[0];
  }
  std::pair<int, int> cursor() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_.get()), &pos);
    return {pos.row + 1, pos.col + 1};
  }

 private:
  std::unique_ptr<VTerm, void (*)(VTerm*)> vt_;
  VTermScreen* screen_ = nullptr;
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
    // Every frame here changes cells, and such a frame also sets the pen and
    // the cursor afresh: a loose bound, for a renderer gone wasteful.
    EXPECT_LT(sent, least.total() * 2) << "sent " << sent << ", least " << least.total();
  }
}

TEST(LeastBytes, ShortestCursorMoves) {
  struct Case {
    int fromRow, fromColumn, row, column;
    std::size_t bytes;
  };
  const Case cases[] = {
      {0, 0, 5, 10, 7},   // ESC [ 5 ; 1 0 H
      {0, 0, 1, 1, 3},    // ESC [ H
      {0, 0, 12, 1, 5},   // ESC [ 1 2 H
      {5, 3, 5, 10, 4},   // ESC [ 7 C
      {5, 3, 5, 4, 3},    // ESC [ C
      {5, 10, 5, 1, 1},   // CR
      {5, 10, 5, 8, 2},   // BS BS
      {5, 0, 6, 1, 2},    // LF CR, the column unknown after column 80
      {5, 0, 5, 30, 5},   // ESC [ 3 0 G
      {3, 7, 3, 7, 0},
      {20, 40, 2, 40, 4},  // ESC [ 2 d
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
  // Into (1,1), 1920 blanks, the pen once, LF CR to each next row, the cursor hidden.
  EXPECT_EQ(least.frame(screen, CursorShape::Hidden), 3u + 1920 + 10 + 23 * 2 + 6);
  EXPECT_EQ(least.frame(screen, CursorShape::Hidden), 0u);
  screen.moveTo(10, 10);
  screen.writeChar(205);  // three bytes in UTF-8
  EXPECT_EQ(least.frame(screen, CursorShape::Hidden), 8u + 3);  // ESC [ 1 0 ; 1 0 H, the glyph
  screen.placeCursor(10, 11);
  EXPECT_EQ(least.frame(screen, CursorShape::Underline), 5u + 6);  // already there: shape, shown
  EXPECT_EQ(least.cells(), 1921u);
}

}  // namespace
}  // namespace hiscat
