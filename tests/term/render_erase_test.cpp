// A blank rest of a row is erased (ESC [ n X) instead of written: from the
// first changed cell to column 80, unchanged blanks included, and only
// there. A wider terminal keeps what lies right of column 80 and below row
// 25, and the erased cells take the terminal's default colours.
#include <gtest/gtest.h>
#include <vterm.h>

#include <functional>
#include <string>

#include "term/render.hpp"
#include "vterm_emulator.hpp"

namespace hiscat {
namespace {

Screen cleared() {
  Screen screen;
  screen.clearScreen();
  return screen;
}

void write(Screen& screen, int row, int column, const std::string& text) {
  screen.moveTo(row, column);
  screen.writeChars(text);
}

TEST(RenderErase, TheBlankRestOfARowIsErasedFromItsFirstChangedCell) {
  struct Case {
    const char* name;
    std::function<void(Screen&)> before, after;  // on a cleared screen, the cursor at (1, 1) after
    std::string_view bytes;
  };
  const std::string shade(4, '\xb1');  // ▒▒▒▒
  const Case cases[] = {
      // The blank after the bar is unchanged but erased too: what the shade
      // glyph left in it goes.
      {"a bar blanked", [&](Screen& s) { write(s, 5, 10, shade); }, [](Screen&) {}, "\x1b[5;10H\x1b[71X\x1b[1H"},
      {"the end of a bar blanked", [&](Screen& s) { write(s, 5, 10, shade); },
       [&](Screen& s) { write(s, 5, 10, shade.substr(0, 2)); }, "\x1b[5;12H\x1b[69X\x1b[1H"},
      {"text shortened", [](Screen& s) { write(s, 3, 1, "abcdef"); }, [](Screen& s) { write(s, 3, 1, "ab"); },
       "\x1b[3;3H\x1b[78X\x1b[1H"},
      {"the last cell", [](Screen& s) { write(s, 7, 80, "z"); }, [](Screen&) {}, "\x1b[7;80H\x1b[X\x1b[1H"},
      // Not a blank rest: a character further on, so the blanks are written.
      {"a blank before text", [](Screen& s) { write(s, 3, 1, "ab cd"); }, [](Screen& s) { write(s, 3, 1, "a  cd"); },
       "\x1b[3;2H \x1b[1H"},
      // Blanks in another of the model's colours look the same: erased with the rest.
      {"two colours", [](Screen& s) { write(s, 4, 70, "abc"); },
       [](Screen& s) {
         s.setColors(7, 1);
         write(s, 4, 70, "  ");
         s.setColors(7, 0);
         write(s, 4, 72, " ");
       },
       "\x1b[4;70H\x1b[11X\x1b[1H"},
      // Blinking blanks keep their blink only when written.
      {"blinking blanks", [](Screen& s) { write(s, 6, 78, "abc"); },
       [](Screen& s) {
         s.setColors(23, 0);
         write(s, 6, 78, "   ");
       },
       "\x1b[6;78H\x1b[0;5m   \x1b[1H"},
      // Row 25 is never cleared: cells never written keep what the terminal
      // showed, so a blank written there is written alone.
      {"row 25", [](Screen& s) { write(s, 25, 5, "x"); }, [](Screen& s) { write(s, 25, 5, " "); },
       "\x1b[25;5H \x1b[1H"},
  };
  for (const Case& c : cases) {
    Screen before = cleared();
    c.before(before);
    before.moveTo(1, 1);
    Screen after = cleared();
    c.after(after);
    after.moveTo(1, 1);
    Renderer renderer(GlyphMode::Utf8);
    renderer.frame(before, CursorShape::Hidden);
    EXPECT_EQ(renderer.frame(after, CursorShape::Hidden), c.bytes) << c.name;
  }
}

// A terminal wider and taller than the program's screen, filled with a
// letter no frame writes: an erase that went past column 80 would show.
class WideEmulator : public VtermEmulator {
 public:
  static constexpr int Rows = 30;
  static constexpr int Columns = 100;

  WideEmulator() : VtermEmulator(Rows, Columns) {
    for (int row = 1; row <= Rows; ++row) play("\x1b[" + std::to_string(row) + ";1H" + std::string(Columns, '#'));
  }
};

// A plot in the model's colours, then a closing screen of a few lines on
// blue, then an edit of it: the first frame blanks the whole window, every
// later one leaves the cells outside 80 x 25 alone (an erase stops at
// column 80), and each shows every known cell in the terminal's default
// colours, whatever pen the terminal had before.
TEST(RenderErase, ErasesStayInsideTheScreenInTheDefaultColours) {
  Screen plot = cleared();
  for (int row = 2; row <= 22; ++row) {
    plot.setColors(row % 2 == 0 ? 14 : 10, 0);
    write(plot, row, 8, std::string(static_cast<std::size_t>(3 * row), '\xb1'));
  }
  plot.setColors(15, 1);
  write(plot, 24, 1, "x = log10 x");
  Screen closing = plot;
  closing.setColors(15, 1);
  closing.clearScreen();
  write(closing, 10, 20, "closing words");
  closing.setColors(0, 7);
  write(closing, 20, 1, std::string(80, ' '));
  Screen edited = closing;
  edited.setColors(15, 1);
  write(edited, 10, 20, std::string(61, ' '));

  for (const GlyphMode mode : {GlyphMode::Utf8, GlyphMode::DecGraphics}) {
    WideEmulator emulator;
    emulator.play("\x1b[37;44m");
    Renderer renderer(mode);
    for (const Screen* screen : {&plot, &closing, &edited}) {
      // Outside 80 x 25 filled again: what the frame leaves there shows.
      for (int row = 1; row <= WideEmulator::Rows; ++row) {
        const int from = row <= Screen::Rows ? Screen::Columns + 1 : 1;
        emulator.play("\x1b[" + std::to_string(row) + ";" + std::to_string(from) + "H" +
                      std::string(static_cast<std::size_t>(WideEmulator::Columns + 1 - from), '#'));
      }
      const bool clearsWindow = screen == &plot;
      const std::string bytes = renderer.frame(*screen, CursorShape::Hidden);
      EXPECT_NE(bytes.find(screen == &edited ? "\x1b[61X" : "\x1b[80X"), std::string::npos);
      emulator.play(bytes);
      for (int row = 1; row <= WideEmulator::Rows; ++row) {
        for (int column = 1; column <= WideEmulator::Columns; ++column) {
          const bool inside = row <= Screen::Rows && column <= Screen::Columns;
          if (!inside) {
            ASSERT_EQ(emulator.glyph(row, column), clearsWindow ? U' ' : U'#')
                << "row " << row << ", column " << column;
            continue;
          }
          if (!screen->cell(row, column).known) {
            // Row 25: blank since the first clear.
            ASSERT_EQ(emulator.glyph(row, column), U' ') << "row " << row << ", column " << column;
            continue;
          }
          const Cell& cell = screen->cell(row, column);
          const VTermScreenCell shown = emulator.cell(row, column);
          if (cell.code == ' ') {
            ASSERT_EQ(emulator.glyph(row, column), U' ') << "row " << row << ", column " << column;
          }
          ASSERT_TRUE(VTERM_COLOR_IS_DEFAULT_FG(&shown.fg)) << "row " << row << ", column " << column;
          ASSERT_TRUE(VTERM_COLOR_IS_DEFAULT_BG(&shown.bg)) << "row " << row << ", column " << column;
        }
      }
    }
  }
}

}  // namespace
}  // namespace hiscat
