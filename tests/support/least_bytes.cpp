/*
 * Adds up the bytes that would bring a terminal from one frame to the next, without producing any
 * of them. Each row is priced twice from the same starting state, once cell by cell and once with
 * its blank rest erased, and the cheaper way supplies both the bytes and the state for the next
 * row. Cursor, pen and character set carry over from row to row and from frame to frame, so the
 * frames must be passed in the order they are shown. The free functions price single cursor moves
 * and hold no state.
 */
#include "support/least_bytes.hpp"

#include <algorithm>

#include "term/cp437.hpp"

namespace hiscat {

namespace {

std::size_t digits(int n) {
  std::size_t count = 1;
  while (n >= 10) {
    n /= 10;
    ++count;
  }
  return count;
}

// ESC [ n final, with n left out when it is 1.
std::size_t counted(int n) { return n == 1 ? 3 : 3 + digits(n); }

// Row 5, column 12 costs 4 + 1 + 2 = 7 bytes, ESC [ 5 ; 1 2 H. A coordinate of 1 is the default
// and can be left out.
std::size_t absoluteMove(int row, int column) {
  if (row == 1 && column == 1) return 3;    // ESC [ H
  if (column == 1) return 3 + digits(row);  // ESC [ r H
  if (row == 1) return 4 + digits(column);  // ESC [ ; c H
  return 4 + digits(row) + digits(column);  // ESC [ r ; c H
}

// From row 3 to 5 two line feeds cost 2 bytes, against 4 for either sequence. Upwards there is no
// single-byte move, so row 5 to 4 costs 3.
std::size_t verticalMove(int fromRow, int row) {
  if (row == fromRow) return 0;
  const std::size_t vpa = 3 + digits(row);
  if (row > fromRow) {
    const int down = row - fromRow;
    // Line feeds keep the column when the terminal does not add a CR.
    return std::min<std::size_t>({static_cast<std::size_t>(down), counted(down), vpa});
  }
  return std::min(counted(fromRow - row), vpa);
}

// A carriage return, then a move right: 1 byte for column 1, and 1 + 3 + 1 = 5 for column 5.
std::size_t rightFromStart(int column) { return column == 1 ? 1 : 1 + counted(column - 1); }

std::size_t horizontalMove(int fromColumn, int column) {
  const std::size_t cha = column == 1 ? 1 : 3 + digits(column);
  // With the column unknown only moves that do not depend on it are left: an absolute one, or one
  // that starts with a carriage return.
  if (fromColumn == 0) return std::min(cha, rightFromStart(column));
  if (column == fromColumn) return 0;
  if (column > fromColumn) return std::min(cha, counted(column - fromColumn));
  const int left = fromColumn - column;
  // Going left, a backspace costs one byte a column, so 10 to 8 takes 2 bytes.
  return std::min<std::size_t>({cha, static_cast<std::size_t>(left), counted(left), rightFromStart(column)});
}

}  // namespace

std::size_t leastMoveBytes(int fromRow, int fromColumn, int row, int column) {
  const std::size_t absolute = absoluteMove(row, column);
  // An unknown row rules out relative moves. A known row with column 0 goes on: from (5, 0) to (6,
  // 1) a line feed and a carriage return make 2 bytes, against 4 for the absolute move.
  if (fromRow == 0) return absolute;
  if (fromRow == row && fromColumn == column) return 0;
  return std::min(absolute, verticalMove(fromRow, row) + horizontalMove(fromColumn, column));
}

std::size_t LeastBytes::penBytes(const Cell& cell, const std::optional<Pen>& pen) const {
  const bool blink = cell.foreground >= 16;
  if (!pen) return blink ? 12 : 10;  // ESC [ 0 ; 5 ; f f ; b b m: a reset first
  // Both pens are masked alike, so values that show the same colours cost nothing. A foreground of
  // 16 or more is its low four bits plus blinking.
  const int fg = cell.foreground & 15;
  const int bg = cell.background & 7;
  const int shownFg = pen->foreground & 15;
  const int shownBg = pen->background & 7;
  const bool shownBlink = pen->foreground >= 16;
  // Only what differs: two digits per colour, 5 or 25 for the blink.
  std::size_t parameters = 0;
  std::size_t digits = 0;
  if (fg != shownFg) {
    digits += 2;
    ++parameters;
  }
  if (bg != shownBg) {
    digits += 2;
    ++parameters;
  }
  if (blink != shownBlink) {
    digits += blink ? 1 : 2;
    ++parameters;
  }
  if (parameters == 0) return 0;
  // Two changed colours cost 3 + 4 + 1 = 8 bytes, ESC [ f f ; b b m.
  return 3 + digits + (parameters - 1);  // ESC [ ... m with the separators
}

std::size_t LeastBytes::cellBytes(const Screen& wanted, int row, int from, int to, Wire& wire) const {
  std::size_t bytes = 0;
  for (int column = from; column <= to; ++column) {
    const Cell& cell = wanted.cell(row, column);
    if (!cell.known || (shown_ && shown_->cell(row, column) == cell)) continue;
    if (row != wire.row || column != wire.column) bytes += leastMoveBytes(wire.row, wire.column, row, column);
    bytes += penBytes(cell, wire.pen);
    wire.pen = Pen{cell.foreground, cell.background};
    if (mode_ == GlyphMode::Utf8) {
      bytes += cp437ToUtf8(cell.code).size();
    } else {
      const bool graphic = decGraphicsChar(cell.code).has_value();
      // An unset character set differs from both values, so the first glyph pays for the switch.
      if (wire.graphics != graphic) bytes += 3;  // ESC ( 0 or ESC ( B
      wire.graphics = graphic;
      bytes += 1;
    }
    wire.row = row;
    // After column 80 the column counts as unknown, so the next cell written needs a move.
    wire.column = column == Screen::Columns ? 0 : column + 1;
  }
  return bytes;
}

std::size_t LeastBytes::eraseBytes(const Screen& wanted, int row, int column, Wire& wire) const {
  std::size_t bytes = 0;
  if (row != wire.row || column != wire.column) bytes += leastMoveBytes(wire.row, wire.column, row, column);
  const Cell& cell = wanted.cell(row, column);
  bytes += penBytes(cell, wire.pen);
  wire.pen = Pen{cell.foreground, cell.background};
  const int count = Screen::Columns + 1 - column;
  bytes += count == 1 ? 3 : 3 + digits(count);  // ESC [ n X
  wire.row = row;
  // Erasing does not move the cursor, so the column stays, unlike after a written cell.
  wire.column = column;
  return bytes;
}

// The first changed cell of the row's blank rest (known blanks in the pen of
// column 80, not blinking); past column 80 when there is none.
int LeastBytes::firstErasable(const Screen& wanted, int row) const {
  const Cell& last = wanted.cell(row, Screen::Columns);
  if (!last.known || last.code != ' ' || last.foreground >= 16) return Screen::Columns + 1;
  // The first loop walks left to the start of the blanks, the second skips those already shown.
  // With blanks from column 41, shown already up to 50, the result is 51; with all shown it is 81.
  int column = Screen::Columns;
  while (column > 1 && wanted.cell(row, column - 1) == last) --column;
  while (column <= Screen::Columns && shown_ && shown_->cell(row, column) == last) ++column;
  return column;
}

std::size_t LeastBytes::frame(const Screen& wanted, CursorShape cursor) {
  std::size_t bytes = 0;
  for (int row = 1; row <= Screen::Rows; ++row) {
    for (int column = 1; column <= Screen::Columns; ++column) {
      const Cell& cell = wanted.cell(row, column);
      // A changed cell counts here even if erasing then turns out to be the cheaper way.
      if (cell.known && !(shown_ && shown_->cell(row, column) == cell)) ++cells_;
    }
    // Both ways work on copies of wire_, so the one not taken leaves no trace.
    Wire written = wire_;
    const std::size_t writing = cellBytes(wanted, row, 1, Screen::Columns, written);
    const int erasable = firstErasable(wanted, row);
    if (erasable <= Screen::Columns) {
      Wire erased = wire_;
      std::size_t erasing = cellBytes(wanted, row, 1, erasable - 1, erased);
      erasing += eraseBytes(wanted, row, erasable, erased);
      if (erasing < writing) {
        bytes += erasing;
        wire_ = erased;
        continue;
      }
    }
    bytes += writing;
    wire_ = written;
  }

  if (cursor != CursorShape::Hidden) {
    const auto [row, column] = shownCursorOf(wanted);
    if (row != wire_.row || column != wire_.column) bytes += leastMoveBytes(wire_.row, wire_.column, row, column);
    wire_.row = row;
    wire_.column = column;
    // Shape and visibility are unset before the first frame and so differ from any value: that
    // frame pays for them.
    if (shape_ != cursor) bytes += 5;  // ESC [ n SP q
    if (visible_ != true) bytes += 6;  // ESC [ ? 2 5 h
    shape_ = cursor;
    visible_ = true;
  } else if (visible_ != false) {
    bytes += 6;  // ESC [ ? 2 5 l
    visible_ = false;
  }
  shown_ = wanted;
  total_ += bytes;
  return bytes;
}

}  // namespace hiscat
