#pragma once
// The fewest bytes a sequence of frames needs on the wire, to judge the
// renderer by. Independent of the renderer's own choices: every changed cell
// once with its glyph, the shortest cursor move between runs of changed
// cells, the pen (blinking or not) only where it must change, and the cursor's
// place, shape and visibility only where they change. Cells left unchanged
// between two runs are never counted as rewritten. A row whose rest is blank
// in one pen (not blinking) from a changed cell on may instead have that
// rest erased (ESC [ n X, the cursor staying put), where that is shorter.

#include <cstddef>
#include <optional>

#include "term/render.hpp"
#include "term/screen.hpp"
#include "term/terminal.hpp"

namespace hiscat {

// Bytes of the shortest move of the cursor from (fromRow, fromColumn) to
// (row, column) with CUP, CHA, VPA, CUU/CUD/CUF/CUB, CR, LF and BS. fromRow
// 0: the position is not known; fromColumn 0: only the row is known (after
// a character in column 80, which terminals handle differently).
std::size_t leastMoveBytes(int fromRow, int fromColumn, int row, int column);

// Follows the frames of one terminal, like Renderer, and counts.
class LeastBytes {
 public:
  explicit LeastBytes(GlyphMode mode) : mode_(mode) {}

  // The least bytes that bring the terminal from the previous frame to this one.
  std::size_t frame(const Screen& wanted, CursorShape cursor);
  // Bytes outside frames that any renderer sends too (the bell).
  void add(std::size_t bytes) { total_ += bytes; }
  std::size_t total() const { return total_; }
  // Every cell counted in the frames so far.
  std::size_t cells() const { return cells_; }

 private:
  struct Pen {
    bool blink;
  };
  // What the cells of a frame change on the terminal besides the cells.
  struct Wire {
    int row = 0;     // the terminal's cursor; 0: not known
    int column = 0;  // 0: not known
    std::optional<Pen> pen;
    std::optional<bool> graphics;  // G0 not known at first
  };
  // The bytes of the changed cells of one row, columns `from` to `to`, cell by cell.
  std::size_t cellBytes(const Screen& wanted, int row, int from, int to, Wire& wire) const;
  // The bytes of erasing the row from `column` on.
  std::size_t eraseBytes(const Screen& wanted, int row, int column, Wire& wire) const;
  int firstErasable(const Screen& wanted, int row) const;
  std::size_t penBytes(const Cell& cell, const std::optional<Pen>& pen) const;

  GlyphMode mode_;
  std::optional<Screen> shown_;
  // Not known until the first frame sets them.
  std::optional<bool> visible_;
  std::optional<CursorShape> shape_;
  Wire wire_;
  std::size_t total_ = 0;
  std::size_t cells_ = 0;
};

}  // namespace hiscat
