// Any sequence of writes leaves the cursor on the screen and raises nothing
// but Illegal function call; every frame the renderer makes of the screen,
// in UTF-8 and in DEC graphics, sends no control byte for a cell, nothing
// outside the 80 x 25 cells, and leaves every known cell showing its glyph.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "base/failure.hpp"
#include "fuzz_checks.hpp"
#include "render_checks.hpp"
#include "term/render.hpp"
#include "term/screen.hpp"

namespace {

using hiscat::CursorShape;
using hiscat::GlyphMode;
using hiscat::fuzz::require;

// One renderer and the terminal it draws on.
struct Display {
  explicit Display(GlyphMode mode) : mode(mode), renderer(mode), terminal(mode) {}

  void frame(const hiscat::Screen& screen, CursorShape cursor) {
    const std::string bytes = renderer.frame(screen, cursor);
    if (!bytes.empty()) {
      terminal.apply(bytes, screen, cursor);
      last = screen;
      lastCursor = cursor;
    }
  }
  void repaint() {
    const std::string bytes = renderer.repaint();
    if (last) terminal.apply(bytes, *last, lastCursor);
  }

  // A renderer that knows nothing of the terminal, which keeps its picture.
  void freshRenderer() { renderer = hiscat::Renderer(mode); }

  GlyphMode mode;
  hiscat::Renderer renderer;
  hiscat::fuzz::TerminalModel terminal;
  std::optional<hiscat::Screen> last;
  CursorShape lastCursor = CursorShape::Hidden;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  hiscat::Screen screen;
  Display utf8(GlyphMode::Utf8);
  Display dec(GlyphMode::DecGraphics);
  std::size_t i = 0;
  auto text = [&](std::size_t length) {
    length = std::min(length, size - i);
    const std::string_view taken(reinterpret_cast<const char*>(data + i), length);
    i += length;
    return taken;
  };
  while (i + 2 < size) {
    const std::uint8_t op = data[i];
    const std::uint8_t a = data[i + 1];
    const std::uint8_t b = data[i + 2];
    i += 3;
    try {
      switch (op % 12) {
        case 0: screen.moveTo(a % 30 - 2, b % 90 - 4); break;
        case 1: screen.writeText(text(a)); break;
        case 2: screen.writeLine(text(a)); break;
        case 3: screen.writeChars(text(a)); break;
        case 4: screen.writeChar(a); break;
        case 5: screen.clearScreen(); break;
        case 6: screen.setColors(a % 40 - 2, b % 20 - 2); break;
        case 7: screen.lineEnd(); break;
        case 8: screen.placeCursor(a % 30 - 2, b % 90 - 4); break;
        case 9: {
          const auto cursor = static_cast<CursorShape>(a % 3);
          utf8.frame(screen, cursor);
          dec.frame(screen, cursor);
          break;
        }
        case 10:
          utf8.repaint();
          dec.repaint();
          break;
        case 11:
          utf8.freshRenderer();
          dec.freshRenderer();
          break;
      }
    } catch (const hiscat::Failure& failure) {
      require(failure.number() == hiscat::FailureNumber::IllegalFunctionCall,
              "the screen raises only Illegal function call");
    }
    require(screen.cursorRow() >= 1 && screen.cursorRow() <= 25 && screen.cursorColumn() >= 1 &&
                screen.cursorColumn() <= 81,
            "the cursor stays on the screen");
  }
  utf8.frame(screen, CursorShape::Underline);
  dec.frame(screen, CursorShape::Underline);
  return 0;
}
