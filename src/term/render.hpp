#pragma once
// The screen model to terminal bytes. Pure: the back end writes the result.
//
// Renderer sends the cells that are known in the wanted screen and differ
// from the ones the terminal shows (see shownCell), then puts the cursor at the model's
// cursor and shows it in its shape unless it is hidden; it carries the
// cursor's place, the pen and the cursor's state from frame to frame and
// sends only what changed. The first frame after the screen was cleared
// clears the terminal's whole window first (in the default colours), so that
// a larger terminal keeps no old text beside or below the screen; nothing
// else is ever sent outside the 80 x 25 cells at the top left of the
// terminal, so the window stays clear there.
//
// Few bytes, for slow links: a move is relative when that is shorter, a few
// unchanged cells between two changed ones are sent again when that is
// shorter than moving over them, and a blank rest of a row is erased
// (ESC [ n X) rather than written.

#include <cstdint>
#include <optional>
#include <string>

#include "term/screen.hpp"
#include "term/terminal.hpp"

namespace hiscat {

// How code page 437 glyphs reach the terminal: as UTF-8, or (in any other
// locale) printable ASCII plus the DEC special graphics set for the box, rule
// and shade characters, every other code as '?'.
enum class GlyphMode { Utf8, DecGraphics };

struct CellPosition {
  int row;
  int column;
};

// A cell as the terminal shows it: every cell in the terminal's default
// colours (the program's light grey on black is the user's own theme, and
// no colour is ever sent), blinking where the model's cell blinks.
Cell shownCell(const Cell& cell);

// The lowest row that shows something (a cell known and not blank), 0 if none.
int lastDrawnRow(const Screen& screen);

// Where the terminal shows the model's cursor. Past the right edge of a full
// row the next character goes to the start of the next row, so that is where
// it is shown.
CellPosition shownCursorOf(const Screen& screen);

// The DEC special graphics character drawing a code page 437 box, rule or
// shade code (double lines drawn single), if it is one.
std::optional<char> decGraphicsChar(std::uint8_t code);

// What a Renderer knows of the terminal besides its cells, from one frame to
// the next.
struct TerminalState {
  int row = 0;  // the terminal's cursor; 0: not known
  int column = 0;
  int pen = -1;                      // the pen in force: 1 blinking, 0 not; -1: not known
  bool graphics = false;             // DEC special graphics in G0
  bool visible = false;              // the cursor shown
  std::optional<CursorShape> shape;  // the cursor shape last set, if any
};

// Keeps what the terminal shows between frames, and sends only what changes:
// the cells, and the cursor's place, the pen, the character set and the
// cursor's shape and visibility where they differ from what the last frame
// left. A character typed at the cursor is just that character.
class Renderer {
 public:
  explicit Renderer(GlyphMode mode) : mode_(mode) {}

  // The bytes that bring the terminal to `wanted`, "" when it shows that
  // already. The caller writes them; afterwards they are taken as shown.
  // The first frame assumes nothing and sends every known cell.
  std::string frame(const Screen& wanted, CursorShape cursor);
  // Every known cell of the last frame again and the cursor as it was, for a
  // terminal that lost its picture (resized, or back from a stop). "" before
  // the first frame. Assumes nothing of the terminal: once the screen has
  // been cleared the whole window is cleared again, and every row is reached
  // by its absolute position, as a smaller window in between may have moved
  // rows and cut relative moves short.
  std::string repaint();
  // The cursor to column 1 of the row below the lowest row drawn (a line
  // feed from it: at the window's bottom, the window scrolls), so that
  // whatever writes to the terminal next (the shell at a stop) writes below
  // the picture, not over it. "" before the first frame.
  std::string stepBelow();

 private:
  enum class Paint { Fresh, Repaint };
  // Every known cell, from a terminal in an unknown state.
  std::string paintAll(const Screen& wanted, CursorShape cursor, Paint paint);

  GlyphMode mode_;
  std::optional<Screen> shown_;
  TerminalState state_;
  CursorShape shownCursor_ = CursorShape::Hidden;
  bool windowErased_ = false;  // the whole window has been cleared
};

}  // namespace hiscat
