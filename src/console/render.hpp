#pragma once
// The screen model to terminal bytes. Pure: the back end writes the result
// and remembers what the terminal now shows.
//
// Every frame hides the cursor, sends the cells that are known in the wanted
// screen and differ from the shown one, then puts the cursor at the model's
// cursor and shows it in its shape unless it is hidden. A frame in which only
// the cursor changes sends just its move, shape and visibility. Nothing is
// ever sent outside the 80 x 25 cells at the top left of the terminal.
//
// Few bytes, for slow links: a move within a row is relative when that is
// shorter, and a few unchanged cells between two changed ones are sent again
// when that is shorter than moving over them.

#include <cstdint>
#include <optional>
#include <string>

#include "console/screen.hpp"
#include "console/terminal.hpp"

namespace hiscat {

// How code page 437 glyphs reach the terminal: as UTF-8, or (in any other
// locale) printable ASCII plus the DEC special graphics set for the box, rule
// and shade characters, every other code as '?'.
enum class GlyphMode { Utf8, DecGraphics };

// shown == nullptr: nothing on the terminal is known, so every known cell is
// sent (the full repaint).
std::string renderDiff(const Screen* shown, const Screen& wanted, CursorShape cursor, GlyphMode mode);

// The DEC special graphics character drawing a code page 437 box, rule or
// shade code (double lines drawn single), if it is one.
std::optional<char> decGraphicsChar(std::uint8_t code);

// Keeps what the terminal shows between frames.
class Renderer {
 public:
  explicit Renderer(GlyphMode mode) : mode_(mode) {}

  // The bytes that bring the terminal to `wanted`, "" when it shows that
  // already. The caller writes them; afterwards they are taken as shown.
  std::string frame(const Screen& wanted, CursorShape cursor);
  // Every known cell of the last frame again and the cursor as it was, for a
  // terminal that lost its picture (resized, or back from a stop). "" before
  // the first frame.
  std::string repaint();
  // The terminal's contents are unknown: the next frame sends every known cell.
  void forget() { fresh_ = true; }

  GlyphMode mode() const { return mode_; }

 private:
  GlyphMode mode_;
  std::optional<Screen> shown_;
  CursorShape shownCursor_ = CursorShape::Hidden;
  bool fresh_ = true;
};

}  // namespace hiscat
